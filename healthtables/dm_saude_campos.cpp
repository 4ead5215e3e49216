// The wider system's datasets as they open: their persistent fields from
// the table classes, the classes' captions and masks, the patients' age
// and the field handlers that look codes up or tidy phone numbers. The
// events run on every open, so the fields an open recreates get their
// handlers again.

#include <functional>
#include <vector>

#include "common/text_helpers.h"
#include "core/classes_registro.h"
#include "framework/data/client_dataset.h"
#include "framework/data/field.h"
#include "healthtables/change_saude.h"
#include "healthtables/classes_cidadao.h"
#include "healthtables/classes_estoque.h"
#include "healthtables/classes_formularios.h"
#include "healthtables/classes_profissional.h"
#include "healthtables/dm_saude.h"

namespace tolv {

using fw::data::ClientDataSet;
using fw::data::Field;
using fw::data::Value;
using CP = saude::TChange_principal;

namespace {

// Pairs a column name with what runs when its value changes.
struct Ligacao {
    const char* campo;
    // A std::function, not a plain pointer, because the handlers carry the data module they were
    // bound to.
    std::function<void(Field&)> handler;
};

//! Each named field of `ds` that exists gets its change handler.
void Liga(ClientDataSet& ds, const std::vector<Ligacao>& ligacoes) {
    // Names absent from the dataset are skipped without error, so a misspelt name in a list shows
    // up only as a handler that does not run.
    for (const auto& l : ligacoes)
        if (Field* f = ds.FindField(l.campo)) f->OnChange = l.handler;
}

//! Phone fields tidy what is typed.
void Telefones(ClientDataSet& ds, std::initializer_list<const char*> campos) {
    // Uses OnSetText and leaves OnChange free, so a phone field could still take a handler from
    // Liga.
    for (const char* c : campos)
        if (Field* f = ds.FindField(c)) f->OnSetText = &CP::CorrigeTELEFONE;
}

//! Fields of the class (and, with `propriedades`, its captions and masks).
void Campos(ClientDataSet& ds, const TClasse_Base& cls, bool propriedades) {
    // Creating the fields needs the dataset alone; `cls` comes into play only for captions and
    // masks.
    TClasse_Base::AddFields(ds);
    if (propriedades) cls.SetFieldsProperties(ds);
}

//! The age in years, months and days from the birth date to today.
void Idade(ClientDataSet& ds) {
    // Datasets opened without the calculated IDADE field leave at the next check, so this handler
    // can be shared by patients and floating citizens.
    Field* idade = ds.FindField("IDADE");
    const Field* nascimento = ds.FindField("DATANASCIMENTO");
    if (!idade) return;
    // A missing or null birth date is passed on as empty text. The order of the arguments below is
    // today first, then birth.
    const std::string nasc = nascimento && !nascimento->IsNull() ? nascimento->AsString() : std::string();
    idade->SetValue(Value(CalculaIdade(fw::data::FormatDate(fw::data::Timestamp::Now().date), nasc)));
}

}  // namespace

// Stores one open handler per dataset and creates nothing itself. Where Campos and Liga stand in
// the same handler, Campos must come first: Liga looks fields up by name and silently skips those
// not yet created.
void TdmSaude::PreparaCampos() {
    // The handlers keep these bare pointers, so this object and the data module must live as long
    // as the datasets can open or change. Copying is deleted, which keeps the address stable.
    Tdm* m = &dm;
    TdmSaude* s = this;
    // A handler of the main data module bound to this session's.
    auto h = [m](void (*f)(Tdm&, Field&)) { return [m, f](Field& campo) { f(*m, campo); }; };
    // The same binding for handlers that need this object instead of the main module, such as the
    // agreement lookup that fills PlanosDoConvenio.
    auto hs = [s](void (*f)(TdmSaude&, Field&)) { return [s, f](Field& campo) { f(*s, campo); }; };

    cdsPaciente->BeforeOpen = [h, hs](ClientDataSet& ds) {
        Campos(ds, Classe<TCadsocial>(), false);
        // IDADE is not a column of the table. It is added as text on each open, after the table's
        // own fields, and filled by the OnCalcFields handler.
        TClasse_Base::AddFieldsCalculated(ds, "IDADE", fw::data::FieldType::String, 20);
        Liga(ds, {{"CEP", h(&CP::CEP_OnChange)},
                  {"CD_MUNICIPIO", h(&tolv::TChange_principal::CD_MUNICIPIO_OnChange)},
                  {"CD_BAIRRO", h(&tolv::TChange_principal::CD_BAIRRO_OnChange)},
                  {"CD_NACIONALIDADE", h(&CP::CD_NACIONALIDADE_OnChange)},
                  {"MUNNASCTO", h(&CP::MUNNASCTO_OnChange)},
                  {"CD_CONVENIO", hs(&CP::CD_CONVENIO_PAC_OnChange)},
                  {"CD_PLANO", h(&CP::CD_PLANO_OnChange)},
                  {"CD_ETNIA", h(&CP::CD_ETNIA_OnChange)},
                  {"ESUS_CD_COMUNIT", h(&CP::CD_COMUNIT_OnChange)},
                  {"CD_UNIDADE_ORIGEM", h(&CP::CD_UNIDADE_OnChange)},
                  {"CD_CBO_PROFISSAO", h(&CP::CD_CBO_PROFISSAO_OnChange)}});
        Telefones(ds, {"FONE", "FONE2", "CELULAR"});
    };
    cdsPaciente->OnCalcFields = &Idade;
    // Works on the same table as the patients but prepares its fields after opening and adds no
    // IDADE here.
    cdsFlutuante->AfterOpen = [h](ClientDataSet& ds) {
        Campos(ds, Classe<TCadsocial>(), false);
        // CD_CONVENIO is bound to the main module's handler, not to the patients' one, so a change
        // here does not go through the PlanosDoConvenio lookup.
        Liga(ds, {{"CD_LOGRADOURO", h(&CP::CD_LOGRADOURO_OnChange)},
                  {"CD_BAIRRO", h(&tolv::TChange_principal::CD_BAIRRO_OnChange)},
                  {"CD_MUNICIPIO", h(&tolv::TChange_principal::CD_MUNICIPIO_OnChange)},
                  {"CD_ETNIA", h(&CP::CD_ETNIA_OnChange)},
                  {"CD_CONVENIO", h(&CP::CD_CONVENIO_OnChange)},
                  {"CD_PLANO", h(&CP::CD_PLANO_OnChange)}});
        Telefones(ds, {"FONE", "FONE2", "CELULAR"});
    };
    cdsFlutuante->OnCalcFields = &Idade;
    // Both lookups receive this object instead of the main module, hence `hs`.
    cdsPacUso->AfterOpen = [h, hs](ClientDataSet& ds) {
        Campos(ds, Classe<TCadsocial_continuo>(), false);
        Liga(ds, {{"CADPRO", hs(&CP::CADPRO_PACUSO_OnChange)},
                  {"CD_MEDICAMENTO", hs(&CP::CD_MEDICAMENTO_PACUSO_OnChange)}});
    };
    cdsPacFields->BeforeOpen = [](ClientDataSet& ds) { Campos(ds, Classe<TCadsocial_obrigatorios>(), true); };
    // Passing true adds the class's captions and masks, which the patient datasets above do
    // without.
    cdsFamilia->BeforeOpen = [h](ClientDataSet& ds) {
        Campos(ds, Classe<TDomicilio>(), true);
        Liga(ds, {{"CD_MUNICIPIO", h(&tolv::TChange_principal::CD_MUNICIPIO_OnChange)},
                  {"CD_BAIRRO", h(&tolv::TChange_principal::CD_BAIRRO_OnChange)}});
        Telefones(ds, {"FONE", "FONE2"});
    };
    cdsInstituicao->BeforeOpen = [h](ClientDataSet& ds) {
        Campos(ds, Classe<TDadosMunicipios>(), true);
        // Handler names do not always follow the column: ID_ENCA_STATUS_RESULTADO uses
        // ID_STATUS_GUIA_RESULTADO_OnChange and CD_MEDICO_FAT_SADT uses CD_MEDICO_SADT_OnChange.
        // Check the pair when adding one.
        Liga(ds, {{"CD_UNIDADE_ESTOQUE", h(&CP::CD_UNIDADE_ESTOQUE_OnChange)},
                  {"CD_UNIDADE_INTERNA", h(&CP::CD_UNIDADE_INTERNA_OnChange)},
                  {"ID_ENCA_STATUS", h(&CP::ID_ENCA_STATUS_OnChange)},
                  {"ID_ENCA_STATUS_RESULTADO", h(&CP::ID_STATUS_GUIA_RESULTADO_OnChange)},
                  {"ID_STATUS_GUIA_AGENDADA", h(&CP::ID_STATUS_GUIA_AGENDADA_OnChange)},
                  {"ID_STATUS_GUIA_AGEND_EXC", h(&CP::ID_STATUS_GUIA_AGEND_EXC_OnChange)},
                  {"ID_ENCA_STATUS_INICIAL", h(&CP::ID_ENCA_STATUS_INICIAL_OnChange)},
                  {"CD_MEDICO_FAT_SADT", h(&CP::CD_MEDICO_SADT_OnChange)}});
    };
    // Campos is not called here, so the handler is attached after opening, when the fields from
    // the open itself exist.
    cdsEntidade->AfterOpen = [h](ClientDataSet& ds) {
        Liga(ds, {{"CD_MUNICIPIO", h(&tolv::TChange_principal::CD_MUNICIPIO_OnChange)}});
    };
    cdsUnidade->AfterOpen = [h](ClientDataSet& ds) {
        Liga(ds, {{"CD_MUNICIPIO", h(&tolv::TChange_principal::CD_MUNICIPIO_OnChange)},
                  {"CD_TIPOPREST", h(&CP::CD_TIPOPREST_OnChange)},
                  {"CD_TIPOUNI", h(&CP::CD_TIPOUNI_OnChange)},
                  {"CD_TURNO", h(&CP::CD_TURNO_OnChange)},
                  {"CD_UNIDADE_CADASTRO", h(&CP::CD_UNIDADE_CADASTRO_OnChange)},
                  {"CD_AUDITOR", h(&CP::CD_AUDITOR_OnChange)}});
    };
    cdsUniPsf->BeforeOpen = [](ClientDataSet& ds) { Campos(ds, Classe<TCaduni_psf>(), true); };
    // CARGO is the only field given a handler; the fields are those the open brings.
    cdsProfissional->AfterOpen = [h](ClientDataSet& ds) { Liga(ds, {{"CARGO", h(&CP::CARGO_OnChange)}}); };
    cdsProfUni->BeforeOpen = [h](ClientDataSet& ds) {
        Campos(ds, Classe<TUnidade_prof>(), false);
        Liga(ds, {{"CD_UNIDADE", h(&CP::CD_UNIDADE_OnChange)}});
    };
    cdsProfEspec->BeforeOpen = [h](ClientDataSet& ds) {
        Campos(ds, Classe<TUnidade_prof_espec>(), false);
        // The unit shares its lookup with the patients' registering unit and the professional's
        // units, so a change to that handler reaches all of them.
        Liga(ds, {{"CD_UNIDADE", h(&CP::CD_UNIDADE_OnChange)}, {"CD_ESPEC", h(&CP::CD_ESPEC_OnChange)}});
    };
    // Sent and received messages are two datasets over one table and get the same fields. The
    // lambda captures nothing, so both can hold it without a lifetime concern.
    for (ClientDataSet* ds : {cdsRecEnv, cdsRecRec})
        ds->AfterOpen = [](ClientDataSet& d) { Campos(d, Classe<TRecado>(), false); };
    cdsMPre->BeforeOpen = [](ClientDataSet& ds) { Campos(ds, Classe<TPrescricao_modelo>(), true); };
    cdsItMPre->BeforeOpen = [h](ClientDataSet& ds) {
        Campos(ds, Classe<TPrescricao_modelo_item>(), true);
        // Product, service and application have handlers of their own for template items, apart
        // from those of the patients' continuous medicines.
        Liga(ds, {{"CADPRO", h(&CP::CADPRO_MOnChange)},
                  {"CD_SERVICO", h(&CP::CD_SERVICO_MOnChange)},
                  {"CD_APLICACAO", h(&CP::CD_APLICACAO_MOnChange)}});
    };
    cdsCampo->BeforeOpen = [](ClientDataSet& ds) { Campos(ds, Classe<TCampo_customizado>(), true); };
    cdsDesenho->BeforeOpen = [](ClientDataSet& ds) { Campos(ds, Classe<TDesenho_campo_customizado>(), true); };
    cdsEncPDF->BeforeOpen = [](ClientDataSet& ds) { Campos(ds, Classe<TEncaminhamento_pdf>(), true); };
    cdsAndroid->BeforeOpen = [](ClientDataSet& ds) { Campos(ds, Classe<TArquivos_android>(), true); };
}

}  // namespace tolv
