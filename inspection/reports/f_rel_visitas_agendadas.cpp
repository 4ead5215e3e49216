/*
 * Builds the list of one health unit's scheduled visits. The constructor describes the form to the
 * base class and creates its filters, AoMostrar proposes the current month up to today, and
 * MontaSQL joins the fixed SELECT, the filters and the sort order into the statement to print.
 */
#include "inspection/reports/f_rel_visitas_agendadas.h"

#include "common/mensagens.h"
#include "inspection/reports/desenhos_relatorios.h"

namespace tolv {

namespace {

// Every join is a LEFT JOIN, so an entry stays listed even when nothing matches it. An entry with
// no row in ZQ_VISITAS has a null ZQ.CD_VISITA and shows REALIZOU 'N'.
const char* const kAgenda =
    "SELECT V.*, E.*, M.MUNICIPIO, M.UF, B.DESCRICAO AS BAIRRO, A.NOME AS AGENTE, O.OR_DESCRI, ZQ.DT_VISITA AS "
    "REALIZOU_DATA, ZQ.HR_VISITA AS REALIZOU_HORA, CASE WHEN ZQ.CD_VISITA IS NULL THEN 'N' ELSE 'S' END AS REALIZOU "
    "FROM ZQ_AGENDA_VISITA V LEFT JOIN ZQ_ESTABELECIMENTO E ON E.CD_ESTABELECIMENTO = V.CD_ESTABELECIMENTO LEFT JOIN "
    "CADMUN M ON M.CD_MUNICIPIO = E.CD_MUNICIPIO LEFT JOIN REGIAO B ON B.CD_BAIRRO = E.CD_BAIRRO LEFT JOIN AGENTES A "
    "ON A.CD_AGENTE = V.CD_AGENTE LEFT JOIN ZQ_VISITAS ZQ ON ZQ.CD_AGENDA = V.CD_AGENDA LEFT JOIN ZQ_TBVIOR O ON "
    "O.OR_CODIGO = V.CD_ORIGEM_VISITA ";

}  // namespace

TfrmRel_Visitas_Agendadas::TfrmRel_Visitas_Agendadas(fw::web::Session& s)
    : TfrmRelBase(s,
                  {.nome = "frmRel_Visitas_Agendadas",
                   .caption = ".: Relação de Visitas Agendadas",
                   .origem = "ZQ_VIS_AGE",
                   .titulo = "Rel_Visitas_Agendadas",
                   .nome_gerenciador = "Visitas Realizadas",
                   .altura = 230},
                  DesenhoVisitasAgendadas()) {
    CriaPeriodo(20);
    CriaOrigem(56);
    CriaEstabelecimento(92);
    CriaAgente(128);
}

void TfrmRel_Visitas_Agendadas::AoMostrar() {
    edData1->SetText(PrimeiroDiaDoMes(), fw::web::Fire::No);
    edData2->SetText(Hoje(), fw::web::Fire::No);
    edData1->SetFocus();
}

std::optional<std::string> TfrmRel_Visitas_Agendadas::MontaSQL(fw::data::Params& params) {
    std::string where = "WHERE (V.CD_UNIDADE=:CD_UNIDADE) ";
    params.Set("CD_UNIDADE", fw::data::Value(Unidade()));
    // Both helpers extend `where` and `params` together. A refusal by either returns nullopt, so
    // no statement is built from incomplete filters.
    if (!PeriodoObrigatorio(where, params, "V.DT_VISITA", icAlerta)) return std::nullopt;
    if (!CodigosVisita(where, params)) return std::nullopt;
    return std::string(kAgenda) + where + " ORDER BY V.DT_VISITA, V.HR_VISITA";
}

}  // namespace tolv
