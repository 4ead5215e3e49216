/*
 * Checks a code entered on a screen against a lookup table, tells the user when it is refused and
 * moves the focus accordingly. ValidaCampoLookup works on a dataset field and leaves the query to
 * ConsultaLookup, while BuscaDescricao builds its own query and fills edit boxes. Both share the
 * data module's cdsValidacao, so a result left there cannot be counted on after another lookup.
 * The field functions hand the field's Origin to AtualizaLinhaGrid, which reads it as a form and
 * grid name.
 */
#include "common/valida_campo_lookup.h"

#include <spdlog/spdlog.h>

#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "common/text_helpers.h"
#include "core/dm_principal.h"
#include "core/sql_literal.h"
#include "framework/data/field.h"
#include "framework/data/firebird/database.h"
#include "framework/data/firebird/error_text.h"
#include "framework/util/text.h"
#include "framework/web/components/db_controls.h"
#include "framework/web/components/edit.h"
#include "framework/web/components/form.h"
#include "framework/web/components/grid.h"

namespace tolv {

using fw::data::Field;
using fw::web::Component;
using fw::web::Session;

namespace {

//! The first visible control of the session bound to this very field takes the focus.
void FocaControle(const Field& Campo) {
    Session* s = Session::Current();
    if (!s) return;
    try {
        // Matching by the field's address keeps out a control bound to a field of the same name in
        // another dataset.
        Component* c = s->FindIf([&Campo](Component& x) {
            const auto* db = dynamic_cast<const fw::web::DataBound*>(&x);
            return db && db->Field() == &Campo && x.EffectivelyVisible();
        });
        if (c) c->SetFocus();
    } catch (const std::exception& e) {
        spdlog::debug("Foco após consulta: {}", e.what());
    }
}

}  // namespace

void ValidaCampoLookup(Tdm& dm, const ArgumentosLookup& args, Field& Campo) {
    const std::string origem = Campo.Origin();  // the field may go with its dataset's next open
    if (ConsultaLookup(*dm.cdsValidacao, args, Campo) == ResultadoLookup::NaoEncontrado) {
        MostraMensagemSimples(args.msg_erro, icAlerta);
        if (args.refoca) FocaControle(Campo);
    }
    // Runs whether or not the code was found, and after FocaControle, so a grid named by the
    // origin is the last to ask for the focus.
    AtualizaLinhaGrid(origem);
}

void DigitaCodigoLookup(const ArgumentosLookup& args, Field& Campo, std::string_view texto) {
    if (DefineCodigoDigitado(Campo, texto)) return;
    MostraMensagemSimples(args.msg_erro, icAlerta);
    if (args.refoca) FocaControle(Campo);
    AtualizaLinhaGrid(Campo.Origin());
}

void ValidaCampoLookup(std::string_view Tabela, std::string_view Campo_PK, std::string_view Campo_Lookup,
                       std::string_view Campo_Recebe, std::string_view MsgErro, std::string_view Tipo_PK,
                       Field& Campo, std::string_view Grid) {
    // An empty Campo_Recebe falls back to Campo_Lookup; only an exact "S" in Grid turns the
    // refocusing off.
    const ArgumentosLookup args{Tabela, Campo_PK, Campo_Lookup, Campo_Recebe.empty() ? Campo_Lookup : Campo_Recebe,
                                MsgErro, Tipo_PK, Grid != "S"};
    ValidaCampoLookup(dm(), args, Campo);
}

void BuscaDescricao(std::string_view Tabela, std::string_view Chave, std::string_view Campo, fw::web::Edit& EditCodigo,
                    fw::web::Edit* EditDescricao, std::string_view MsgErro) {
    if (Trim(EditCodigo.Text()).empty()) {
        if (EditDescricao) EditDescricao->SetText("");
        return;
    }
    auto& runner = *dm().cdsValidacao;
    runner.Close();
    // Campo enters as SQL text, so an expression works as well as a column; the result is read by
    // position for that reason. The code itself is bound as a parameter.
    runner.SetCommandText("SELECT " + std::string(Campo) + " FROM " + SqlIdentifier(Tabela) + " WHERE " +
                          SqlIdentifier(Chave) + " = :CODIGO");
    runner.Params() = {{"CODIGO", EditCodigo.Text()}};
    try {
        runner.Open();
    } catch (const fw::data::fb::DatabaseError& e) {
        // A code the column cannot hold matches no row, so it falls through to the not-found
        // branch below; other database errors go on to the caller.
        if (!CodigoImpossivel(e)) throw;
        spdlog::debug("código que a coluna não comporta: {}", fw::data::fb::ErrorText(e));
    }
    // Active is tested first because a failed open leaves no rows to ask about. A blank MsgErro
    // clears the boxes silently.
    if (!runner.Active() || runner.IsEmpty()) {
        runner.Close();
        EditCodigo.SetText("");
        if (EditDescricao) EditDescricao->SetText("");
        if (!Trim(MsgErro).empty()) MostraMensagem(MsgErro, icInformacao);
        return;
    }
    if (EditDescricao) EditDescricao->SetText(runner.Fields(0).AsString());
    runner.Close();
}

void AtualizaLinhaGrid(std::string_view Origem) {
    const std::string origem = Trim(Origem);
    Session* s = Session::Current();
    const size_t ponto = origem.find('.');
    if (origem.empty() || !s || ponto == std::string::npos) return;
    try {
        const std::string nome_form = origem.substr(0, ponto);
        // Splits at the first dot: "FrmPedido.GridItens" gives form "FrmPedido" and grid
        // "GridItens", the latter cut at 200 characters.
        const std::string nome_grid = origem.substr(ponto + 1, 200);
        Component* form = s->FindIf([&nome_form](Component& c) {
            return dynamic_cast<fw::web::Form*>(&c) && fw::util::AsciiUpper(c.Name()) == fw::util::AsciiUpper(nome_form);
        });
        // A data grid shows its dataset's changes by itself; the row is current already.
        if (auto* grid = form ? form->Find<fw::web::Grid>(nome_grid) : nullptr) grid->SetFocus();
    } catch (const std::exception& e) {
        spdlog::debug("Atualização da linha da grade {}: {}", origem, e.what());
    }
}

std::string RemovePrefixoTabela(std::string_view Campo) {
    // Only the first prefix goes: "CLI.NOME" gives "NOME", "A.B.C" gives "B.C", and a name without
    // a dot returns unchanged.
    const size_t ponto = Campo.find('.');
    return std::string(ponto == std::string_view::npos ? Campo : Campo.substr(ponto + 1));
}

std::string RetornaWhereAnd(std::string_view SQL) {
    // The blanks on both sides let a condition be appended directly; "select * from T where X = 1"
    // yields " AND " since case is ignored.
    return fw::util::AsciiUpper(SQL).find("WHERE") != std::string::npos ? " AND " : " WHERE ";
}

}  // namespace tolv
