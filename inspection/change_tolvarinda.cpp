/*
 * Completes a typed code with the descriptions that belong to it, in the client datasets of the
 * inspection module. Liga runs once per module and only stores AfterOpen closures; the handlers
 * reach the fields when a dataset opens, so Liga has to come before the first open. Typed text
 * goes through OnSetText, which tries to store it as a code, and OnChange then runs the lookup
 * that the field is paired with. Single codes are looked up through cdsValidacao, while the
 * service and class pair runs its own query on the shared cdsGet_Values.
 */
#include "inspection/change_tolvarinda.h"

#include <functional>
#include <string>
#include <vector>

#include "core/change_principal.h"
#include "core/classe_base.h"
#include "core/classes_registro.h"
#include "core/dm_principal.h"
#include "core/sql_literal.h"
#include "inspection/u_dm_tolvarinda.h"

namespace tolv {

using fw::data::ClientDataSet;
using fw::data::Field;
using fw::data::Value;

namespace {

constexpr int kIconeAlerta = 0;

// True for null, for an empty text and for a text of spaces only: "   " is blank, " 1 " is not. A
// tab counts as content.
bool EmBranco(const Field& f) {
    if (f.IsNull()) return true;
    for (char c : f.AsString())
        if (c != ' ') return false;
    return true;
}

//! Sets a field of the record when the dataset has it.
void Define(ClientDataSet& ds, const std::string& campo, const Value& valor) {
    if (Field* f = ds.FindField(campo)) f->SetValue(valor);
}

}  // namespace

void ConsultaCampo(TdmTolv& modulo, const ArgumentosLookup& args, Field& Campo) {
    if (ConsultaLookup(*modulo.dm.cdsValidacao, args, Campo) == ResultadoLookup::NaoEncontrado)
        modulo.MostraMensagem(args.msg_erro, kIconeAlerta);
}

// The third text names the columns read from the table and the fourth the record fields that take
// them, paired by position: NOME goes to ENDERECO and CD_BAIRRO to CD_BAIRRO. The two lists must
// therefore stay in the same order and length.
const ArgumentosLookup TChange_tolvarinda::CD_LOGRADOURO{"RUAS", "CD_LOGRADOURO", "NOME,CD_BAIRRO", "ENDERECO,CD_BAIRRO",
                                                         "Logradouro não encontrado!"};
const ArgumentosLookup TChange_tolvarinda::CD_BAIRRO{"REGIAO", "CD_BAIRRO", "DESCRICAO,CD_MUNICIPIO", "BAIRRO,CD_MUNICIPIO",
                                                     "Bairro não encontrado!"};
const ArgumentosLookup TChange_tolvarinda::CD_MUNICIPIO{"CADMUN", "CD_MUNICIPIO", "MUNICIPIO,UF", "",
                                                        "Município não encontrado!"};
const ArgumentosLookup TChange_tolvarinda::CD_ORIGEM_VISITA{"ZQ_TBVIOR", "OR_CODIGO", "OR_DESCRI", "",
                                                            "Origem não encontrada!"};
const ArgumentosLookup TChange_tolvarinda::CD_ESPEC{"ESPECIALIDADES", "CD_ESPEC", "ESPECIFICACAO,CD_CBO", "",
                                                    "Especialidade não encontrada!"};
// The name goes to PROCED because the ZQ_TBPROC select gives CADPROCED.NOME that alias; renaming
// one means renaming the other.
const ArgumentosLookup TChange_tolvarinda::CD_PROCED{"CADPROCED", "CD_PROCED", "NOME", "PROCED",
                                                     "Procedimento não encontrado!"};
const ArgumentosLookup TChange_tolvarinda::SG_CODIGO{"ZQ_TBCNSG", "SG_CODIGO", "SG_DESCRI", "", "Subgrupo não encontrado!"};
const ArgumentosLookup TChange_tolvarinda::CD_ESTABELECIMENTO{"ZQ_ESTABELECIMENTO", "CD_ESTABELECIMENTO", "NOME_FANTASIA",
                                                              "", "Estabelecimento não encontrado!"};
const ArgumentosLookup TChange_tolvarinda::PR_CODIGO{"ZQ_TBPROC", "PR_CODIGO", "PR_DESCRI,CD_PROCED", "",
                                                     "Procedimento não encontrado!"};
// AGENTE is the alias that the agenda, visit and production selects give to AGENTES.NOME.
const ArgumentosLookup TChange_tolvarinda::CD_AGENTE{"AGENTES", "CD_AGENTE", "NOME", "AGENTE", "Agente não encontrado!"};

// Serves both fields of the pair: whichever one changed, the two codes are read from the record
// itself, so the order of typing does not matter.
void TChange_tolvarinda::CD_SERV_CLASS_OnChange(TdmTolv& modulo, Field& Sender) {
    ClientDataSet& ds = Sender.DataSet();
    const Field* servico = ds.FindField("CD_SERVICO");
    const Field* classe = ds.FindField("CD_CLASS");
    const bool ambos = servico && classe && !servico->IsNull() && !servico->AsString().empty() && !classe->IsNull() &&
                       !classe->AsString().empty();
    if (!ambos) {
        // Half a pair has no description, so the one left from an earlier pair is removed.
        Define(ds, "DE_CLASS", Value());
        // A code of spaces becomes a real null. The IsNull test comes first because EmBranco is
        // also true for null: if SetValue raises the change event again, the second pass finds a
        // null and stops.
        if (!Sender.IsNull() && EmBranco(Sender)) Sender.SetValue(Value());
        return;
    }
    auto& runner = *modulo.dm.cdsGet_Values;
    // The runner is shared, so an earlier result is closed before its text and parameters are
    // replaced.
    runner.Close();
    runner.SetCommandText(Classe<TTu_serv_class>().Get_SQL(TipoBanco, 2));
    runner.Params() = {{"CD_SERVICO", servico->AsString()}, {"CD_CLASS", classe->AsString()}};
    runner.Open();
    const bool achou = !runner.IsEmpty();
    // The value is taken out before Close, while the row can still be read. With no row it stays
    // null, which clears DE_CLASS below but leaves both codes in the record.
    const Value descricao = achou ? runner.FieldByName("DE_CLASS").GetValue() : Value();
    runner.Close();
    Define(ds, "DE_CLASS", descricao);
    if (!achou) modulo.MostraMensagem("Código do Serviço/Classificação inválido!", kIconeAlerta);
}

// The closures keep a plain pointer to the module, so the module has to live as long as its
// datasets can raise events.
void TChange_tolvarinda::Liga(TdmTolv& modulo) {
    TdmTolv* m = &modulo;
    auto consulta = [m](const ArgumentosLookup& args) {
        // The captured reference leads to one of the static lookup constants, not to a local of
        // Liga, so it is still valid when the event fires.
        return [m, &args](Field& f) { m->ValidaCampoLookup(args, f); };
    };
    struct Ligacao {
        const char* campo;
        const ArgumentosLookup& args;
    };
    // A code the field cannot hold is told as not found, never cut or refused by its type.
    auto digita = [m](const ArgumentosLookup& args) {
        return [m, &args](Field& f, std::string_view texto) {
            if (!DefineCodigoDigitado(f, texto) && m->MostraMensagem) m->MostraMensagem(args.msg_erro, kIconeAlerta);
        };
    };
    // What AfterOpen needs is captured by copy, since it runs after Liga has returned. Extra work
    // for one dataset goes in through `mais`: a second assignment to AfterOpen would replace these
    // handlers.
    auto liga = [consulta, digita](ClientDataSet* cds, std::vector<Ligacao> ligacoes,
                                   std::function<void(ClientDataSet&)> mais = {}) {
        cds->AfterOpen = [consulta, digita, ligacoes, mais](ClientDataSet& ds) {
            for (const auto& l : ligacoes)
                if (Field* f = ds.FindField(l.campo)) {
                    f->OnChange = consulta(l.args);
                    f->OnSetText = digita(l.args);
                }
            // `mais` is empty for the datasets that pass none, and calling an empty std::function
            // throws.
            if (mais) mais(ds);
        };
    };
    liga(modulo.cdsEstab, {{"CD_LOGRADOURO", CD_LOGRADOURO}, {"CD_BAIRRO", CD_BAIRRO}, {"CD_MUNICIPIO", CD_MUNICIPIO}},
         [](ClientDataSet& ds) {
             if (Field* f = ds.FindField("TEL")) f->OnSetText = &TChange_principal::CorrigeTELEFONE;
         });
    liga(modulo.cdsCNAE, {{"SG_CODIGO", SG_CODIGO}});
    liga(modulo.cdsProd,
         {{"CD_ESTABELECIMENTO", CD_ESTABELECIMENTO}, {"CD_AGENTE", CD_AGENTE}, {"CD_PROCEDIMENTO", PR_CODIGO}});
    liga(modulo.cdsVisita, {{"CD_ESTABELECIMENTO", CD_ESTABELECIMENTO}, {"CD_AGENTE", CD_AGENTE}});
    liga(modulo.cdsAgenda, {{"CD_ESTABELECIMENTO", CD_ESTABELECIMENTO}, {"CD_AGENTE", CD_AGENTE}});
    // Set up apart from liga: the fields here get OnChange only, without the check of typed text,
    // and the service and class fields share one handler.
    modulo.cdsProcedimento->AfterOpen = [m, consulta](ClientDataSet& ds) {
        if (Field* f = ds.FindField("CD_ESPEC")) f->OnChange = consulta(CD_ESPEC);
        if (Field* f = ds.FindField("CD_PROCED")) f->OnChange = consulta(CD_PROCED);
        for (const char* campo : {"CD_SERVICO", "CD_CLASS"})
            if (Field* f = ds.FindField(campo)) f->OnChange = [m](Field& s) { CD_SERV_CLASS_OnChange(*m, s); };
    };
}

}  // namespace tolv
