/*
 * Prints the production of the session's unit by agent, for a period that has to be given.
 * AoMostrar proposes the current month up to today; MontaSQL starts from the unit, lets
 * PeriodoObrigatorio add the dates or stop the report, and adds the agent only when one was typed.
 */
#include "inspection/reports/f_rel_producao_agente.h"

#include "common/mensagens.h"
#include "common/sql_helpers.h"
#include "inspection/reports/desenhos_relatorios.h"

namespace tolv {

namespace {

// COALESCE gives rows without an agent an empty code, and the CASE gives them the name "NÃO
// INFORMADO", so they stay in the report.
const char* const kProducao =
    "SELECT COALESCE(VP.CD_AGENTE,'') AS CD_AGENTE, CASE COALESCE(A.NOME, '') WHEN '' THEN 'NÃO INFORMADO' ELSE "
    "A.NOME  END AS AGENTE, VP.*, V.DT_VISITA, V.HR_VISITA, E.NOME_FANTASIA, E.RAZAO_SOCIAL, E.ENDERECO, E.NUMERO, P.* "
    "FROM ZQ_PRODUCAO VP LEFT JOIN ZQ_VISITAS V ON V.CD_VISITA = VP.CD_VISITA AND V.CD_UNIDADE = VP.CD_UNIDADE LEFT "
    "JOIN ZQ_ESTABELECIMENTO E ON E.CD_ESTABELECIMENTO = VP.CD_ESTABELECIMENTO LEFT JOIN AGENTES A ON A.CD_AGENTE = "
    "VP.CD_AGENTE LEFT JOIN ZQ_TBPROC P ON P.PR_CODIGO = VP.CD_PROCEDIMENTO ";

}  // namespace

TfrmRel_Producao_Agente::TfrmRel_Producao_Agente(fw::web::Session& s)
    : TfrmRelBase(s,
                  {.nome = "frmRel_Producao_Agente",
                   .caption = ".: Produção por Agente",
                   .origem = "ZQ_PROD_AGE",
                   .titulo = "Rel_Producao_Agente",
                   .nome_gerenciador = "Producao Agentes",
                   .altura = 160},
                  DesenhoProducaoAgente()) {
    CriaPeriodo(20);
    CriaAgente(56);
}

// Opened on 17 March, the period reads 01/03 to 17/03 of that year.
void TfrmRel_Producao_Agente::AoMostrar() {
    edData1->SetText(PrimeiroDiaDoMes(), fw::web::Fire::No);
    edData2->SetText(Hoje(), fw::web::Fire::No);
    edData1->SetFocus();
}

std::optional<std::string> TfrmRel_Producao_Agente::MontaSQL(fw::data::Params& params) {
    std::string where = "WHERE (VP.CD_UNIDADE = :CD_UNIDADE) ";
    params.Set("CD_UNIDADE", fw::data::Value(Unidade()));
    // On success `where` already holds the condition on VP.DATA and `params` holds both dates.
    if (!PeriodoObrigatorio(where, params, "VP.DATA", icAlerta)) return std::nullopt;
    // As typed: an agent code of blanks finds nothing.
    if (!edAgente->Text().empty()) {
        where = AdicionaFiltro(where, "(VP.CD_AGENTE = :CD_AGENTE)");
        params.Set("CD_AGENTE", fw::data::Value(edAgente->Text()));
    }
    // Agent first, then procedure, keeps each agent's rows together and, within them, each
    // procedure's rows in date order.
    return std::string(kProducao) + where + " ORDER BY VP.CD_AGENTE,VP.CD_PROCEDIMENTO, VP.DATA";
}

}  // namespace tolv
