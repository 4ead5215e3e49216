/*
 * Sets up the report of establishments and their economic activities: the dialog asks for an
 * optional establishment code and a print order. MontaSQL turns the code into a filter when the
 * base form's print button asks for the statement; AntesDeAbrir then sorts the receiving data set,
 * before its rows arrive.
 */
#include "inspection/reports/f_rel_atividade_estabelecimento.h"

#include "common/sql_helpers.h"
#include "inspection/reports/desenhos_relatorios.h"

namespace tolv {

TfrmRel_Atividade_Estabelecimento::TfrmRel_Atividade_Estabelecimento(fw::web::Session& s)
    : TfrmRelBase(s,
                  {.nome = "frmRel_Atividade_Estabelecimento",
                   .caption = ".: Relação de Atividades por Estabelecimento",
                   .origem = "ZQ_ATIV_EST",
                   .titulo = "Rel_Atividades_Estabelecimento",
                   .nome_gerenciador = "Atividades Estabelecimento",
                   .altura = 160,
                   .prepara = false},
                  DesenhoAtividadeEstabelecimento()) {
    CriaEstabelecimento(20);
    Rotulo("Ordem de Impressão", 12, 56);
    cbOrdemImpressao =
        Lista("cbOrdemImpressao", 140, 52, 220, {"Código do Estabelecimento", "Nome/Nome Fantasia"}, 1);
}

void TfrmRel_Atividade_Estabelecimento::AoMostrar() { edEstabelecimento->SetFocus(); }

std::optional<std::string> TfrmRel_Atividade_Estabelecimento::MontaSQL(fw::data::Params& params) {
    std::string where;
    bool vazio = false;
    const auto estab = CodigoNumerico(*edEstabelecimento, "Estabelecimento", vazio);
    // CodigoNumerico has already told the user what is wrong, so this only stops the print; an
    // empty box is no error and lists every establishment.
    if (!estab) return std::nullopt;
    if (!vazio) {
        where = AdicionaFiltro(where, "(E.CD_ESTABELECIMENTO = :CD_ESTABELECIMENTO)");
        params.Set("CD_ESTABELECIMENTO", fw::data::Value(*estab));
    }
    // The left joins keep an establishment that has no activity, as one row with the activity
    // columns null.
    return "SELECT E.*, EC.*, C.CN_DESCRI FROM ZQ_ESTABELECIMENTO E LEFT JOIN ZQ_ESTAB_CNAE EC ON "
           "EC.CD_ESTABELECIMENTO = E.CD_ESTABELECIMENTO LEFT JOIN ZQ_TBCNAE C ON C.CN_CODIGO = EC.CD_CNAE " +
           where;
}

void TfrmRel_Atividade_Estabelecimento::AntesDeAbrir() {
    // Ordered here, not by the statement; by name, equal names keep each
    // establishment's activities together.
    cdsRel.SetIndexFieldNames(cbOrdemImpressao->ItemIndex() == 0 ? "CD_ESTABELECIMENTO"
                                                                 : "NOME_FANTASIA;CD_ESTABELECIMENTO");
}

}  // namespace tolv
