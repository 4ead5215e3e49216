/*
 * Registers a maintained table on a data module: the provider that writes it and, through
 * AdicionaTabela, the client dataset that finds that provider by name. What differs between tables
 * arrives in TabelaMantida; the hooks set here run later, around each record applied in a save.
 */
#include "core/provedor_tabela.h"

#include "core/classe_base.h"
#include "core/dm_principal.h"
#include "framework/data/data_module.h"

namespace tolv {

using fw::data::ClientDataSet;
using fw::data::DataSetProvider;
using fw::data::UpdateKind;

TProvedor* AdicionaProvedorTabela(fw::data::DataModule& dono, Tdm& dm, ConexaoBanco& cnx, const TabelaMantida& t) {
    // The photo database's part of a save begins with the first write to it
    // and ends with the main save.
    const bool foto = &cnx == &dm.CnxFoto;
    // The connection is compared by address: only the CnxFoto of `dm` itself selects TDFoto, and
    // any other works in TD.
    TProvedor* dsp = dono.AddProvider<TProvedor>("dsp" + t.nome, cnx, foto ? &dm.uMM.TDFoto : &dm.uMM.TD,
                                                 foto ? &dm.uMM.TD : nullptr);
    dsp->SetTableName(t.tabela);
    dsp->SetQuoteIdentifiers(true);
    dsp->SetUpdateMode(t.so_chave ? fw::data::UpdateMode::WhereKeyOnly : fw::data::UpdateMode::WhereAll);
    dsp->OnGetTableName = [tabela = t.tabela](DataSetProvider&, ClientDataSet&, std::string& nome) { nome = tabela; };
    // `classe` is captured by reference and must outlive the provider; the rule is copied, so `t`
    // itself may be a temporary.
    dsp->BeforeUpdateRecord = [&classe = t.classe, antes = t.antes](DataSetProvider&, ClientDataSet& delta,
                                                                    UpdateKind kind, bool&) {
        classe.SetProviderFlags(delta);
        if (antes) antes(delta, kind);
    };
    dsp->AfterUpdateRecord = [&dm, &cnx, tabela = t.tabela, depois = t.depois](DataSetProvider&, ClientDataSet& delta,
                                                                                UpdateKind kind) {
        if (depois) depois(delta, kind);
        // US_LOGIN is read as each record is written, so a login made after registration is the
        // one audited.
        dm.Log(dm.uMM.US_LOGIN, tabela, delta, kind, &cnx);
    };
    dm.AtribuiEventosSeLigado(dono, dsp, nullptr);
    return dsp;
}

ParTabela AdicionaTabela(fw::data::DataModule& dono, Tdm& dm, ConexaoBanco& cnx, const TabelaMantida& t,
                         ClientDataSet* cds) {
    TProvedor* dsp = AdicionaProvedorTabela(dono, dm, cnx, t);
    if (!cds) cds = dono.AddDataSet("cds" + t.nome);
    cds->SetProviderName(dsp->Name());
    dm.AtribuiEventosSeLigado(dono, nullptr, cds);
    return {cds, dsp};
}

}  // namespace tolv
