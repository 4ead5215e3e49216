/*
 * Prints the production rows of the session's unit, in detail or as totals only. MontaSQL always
 * limits by unit and adds period, agent and procedure when given; the model chosen does not change
 * the statement. It acts later, in AposCarregarLayout, which shows or hides the detail band of the
 * layout about to be printed.
 */
#include "inspection/reports/f_rel_producao.h"

#include "common/mensagens.h"
#include "common/text_helpers.h"
#include "common/valida_campo_lookup.h"
#include "inspection/reports/desenhos_relatorios.h"

namespace tolv {

namespace {

// A production row without a matching agent and an agent with a blank name both print as "NÃO
// INFORMADO", because COALESCE turns the null into the same empty string. Visits are matched by
// code and unit together.
const char* const kProducao =
    "SELECT VP.*, P.*, V.DT_VISITA, V.HR_VISITA, E.NOME_FANTASIA, E.RAZAO_SOCIAL, E.ENDERECO, E.NUMERO, CASE "
    "COALESCE(A.NOME, '') WHEN '' THEN 'NÃO INFORMADO' ELSE A.NOME END AS AGENTE FROM ZQ_PRODUCAO VP LEFT JOIN "
    "ZQ_VISITAS V ON V.CD_VISITA = VP.CD_VISITA AND V.CD_UNIDADE = VP.CD_UNIDADE LEFT JOIN ZQ_ESTABELECIMENTO E ON "
    "E.CD_ESTABELECIMENTO = VP.CD_ESTABELECIMENTO LEFT JOIN AGENTES A ON A.CD_AGENTE = VP.CD_AGENTE LEFT JOIN "
    "ZQ_TBPROC P ON P.PR_CODIGO = VP.CD_PROCEDIMENTO ";

}  // namespace

TfrmRel_Producao_Geral::TfrmRel_Producao_Geral(fw::web::Session& s)
    : TfrmRelBase(s,
                  {.nome = "frmRel_Producao_Geral",
                   .caption = ".: Produção",
                   .origem = "ZQ_PROD_GER",
                   .titulo = "rel_producao",
                   .nome_gerenciador = "Producao",
                   .altura = 230,
                   .mascara = false},
                  DesenhoProducaoGeral()) {
    CriaPeriodo(20);
    CriaAgente(56);
    CriaProcedimento(92);
    Rotulo("Modelo", 12, 128);
    cbModelo = Lista("cbModelo", 140, 124, 150, {"Analítico", "Sintético"}, 0);
}

void TfrmRel_Producao_Geral::AoMostrar() {
    edData1->SetText(PrimeiroDiaDoMes(), fw::web::Fire::No);
    edData2->SetText(Hoje(), fw::web::Fire::No);
    edData1->SetFocus();
}

std::optional<std::string> TfrmRel_Producao_Geral::MontaSQL(fw::data::Params& params) {
    // The WHERE is already here, so the conditions that follow are joined to a text that is never
    // empty.
    std::string where = "WHERE VP.CD_UNIDADE = :CD_UNIDADE ";
    params.Set("CD_UNIDADE", fw::data::Value(Unidade()));
    // The period is optional: a blank date leaves it out.
    if (!Trim(edData1->Text()).empty() && !Trim(edData2->Text()).empty() && !DataVazia(edData1->Text()) &&
        !DataVazia(edData2->Text())) {
        fw::data::Date ini, fim;
        // Reached only with both dates filled in. A date that does not parse stops the report,
        // whereas a blank one merely drops the period.
        if (!LePeriodo(*edData1, *edData2, icErro, ini, fim)) return std::nullopt;
        where += RetornaWhereAnd(where) + "(VP.DATA BETWEEN :DATA1 AND :DATA2)";
        params.Set("DATA1", fw::data::Value(ini));
        params.Set("DATA2", fw::data::Value(fim));
    }
    if (!edAgente->Text().empty()) {
        where += RetornaWhereAnd(where) + "(VP.CD_AGENTE = :CD_AGENTE)";
        params.Set("CD_AGENTE", fw::data::Value(edAgente->Text()));
    }
    bool vazio = false;
    // Blank gives 0 with `vazio` set and adds no condition; only text that is not a number ends
    // the method here.
    const auto proc = CodigoNumerico(*edProcedimento, "Procedimento", vazio);
    if (!proc) return std::nullopt;
    if (!vazio) {
        where += RetornaWhereAnd(where) + "(VP.CD_PROCEDIMENTO = :CD_PROCEDIMENTO)";
        params.Set("CD_PROCEDIMENTO", fw::data::Value(*proc));
    }
    // The procedure comes first because the report groups by it: rows of one procedure have to
    // arrive together for a single group and total.
    return std::string(kProducao) + where + " ORDER BY VP.CD_PROCEDIMENTO, VP.DATA";
}

// Runs after loading so that it also reaches a stored layout. The band is found by name, so a
// layout without "ppDetailBand2" prints as designed. The flag is set both ways, which brings the
// rows back for "Analítico" even if the band was saved hidden.
void TfrmRel_Producao_Geral::AposCarregarLayout() {
    const bool analitico = cbModelo->ItemIndex() == 0;
    fw::report::Layout& l = repRel.GetLayout();
    for (fw::report::Band& b : l.bands)
        if (b.name == "ppDetailBand2") b.visible = analitico;
}

}  // namespace tolv
