/*
 * Builds the list of visits carried out in one health unit and folds each visit's measures into a
 * single text. The work has two stages: MontaSQL loads the measures into cdsprov and returns the
 * statement for the visits, then PreparaImpressao walks the opened cdsRel and writes the texts.
 * cdsprov carries the data between the stages, so MontaSQL has to run first.
 */
#include "inspection/reports/f_rel_visitas_realizadas.h"

#include "common/dataset_helpers.h"
#include "common/mensagens.h"
#include "common/modulos_sessao.h"
#include "core/dm_principal.h"
#include "inspection/reports/desenhos_relatorios.h"

namespace tolv {

namespace {

// The order by CD_VISITA is required: PreencheProvidencias reads the measures of a visit as one
// unbroken run and stops at the first row of another visit.
const char* const kProvidencias =
    "SELECT VP.CD_VISITA, P.PV_DESCRI FROM ZQ_VISITA_PROVIDENCIA VP LEFT JOIN ZQ_TBPROV P ON P.PV_CODIGO = "
    "VP.CD_PROVIDENCIA WHERE VP.CD_UNIDADE = :CD_UNIDADE ORDER BY VP.CD_VISITA, P.PV_DESCRI ";

// PROVIDENCIAS is selected as a null text blob just to give cdsRel a column to fill afterwards. In
// both CASE expressions a null or unlisted code falls to 'NÃO INFORMADO'.
const char* const kVisitas =
    "SELECT V.*, CASE WHEN FLG_CONCLUSAO = 1 THEN 'SATISFATÓRIA'      WHEN FLG_CONCLUSAO = 2 THEN 'SATISFATÓRIA COM "
    "RESTRIÇÕES'      WHEN FLG_CONCLUSAO = 3 THEN 'INSATISFATÓRIA'      WHEN FLG_CONCLUSAO = 4 THEN 'INSATISFATÓRIA "
    "COM INTERDIÇÃO PARCIAL'      WHEN FLG_CONCLUSAO = 5 THEN 'INSATISFATÓRIA COM INTERDIÇÃO TOTAL'   ELSE 'NÃO "
    "INFORMADO' END AS SITUACAO_CONCLUI, CASE WHEN FLG_RISCO = 1 THEN 'ELEVADO'      WHEN FLG_RISCO = 2 THEN "
    "'MODERADO'      WHEN FLG_RISCO = 3 THEN 'BAIXO'   ELSE 'NÃO INFORMADO' END AS CONDICAO_RISCO, E.NOME_FANTASIA, "
    "A.NOME AS AGENTE, CAST(NULL AS BLOB SUB_TYPE TEXT) AS PROVIDENCIAS, O.OR_DESCRI FROM ZQ_VISITAS V LEFT JOIN "
    "ZQ_ESTABELECIMENTO E ON E.CD_ESTABELECIMENTO = V.CD_ESTABELECIMENTO LEFT JOIN AGENTES A ON A.CD_AGENTE = "
    "V.CD_AGENTE LEFT JOIN ZQ_TBVIOR O ON O.OR_CODIGO = V.CD_ORIGEM_VISITA ";

}  // namespace

TfrmRel_Visitas_Realizadas::TfrmRel_Visitas_Realizadas(fw::web::Session& s)
    : TfrmRelBase(s,
                  {.nome = "frmRel_Visitas_Realizadas",
                   .caption = ".: Relação de Visitas Realizadas",
                   .origem = "ZQ_VIS_REA",
                   .titulo = "Rel_Visitas_Realizadas",
                   .nome_gerenciador = "Visitas Realizadas",
                   .altura = 230,
                   .fecha_apos_imprimir = false},
                  DesenhoVisitasRealizadas()) {
    CriaPeriodo(20);
    CriaOrigem(56);
    CriaEstabelecimento(92);
    CriaAgente(128);
}

void TfrmRel_Visitas_Realizadas::AoMostrar() {
    edData1->SetText(PrimeiroDiaDoMes(), fw::web::Fire::No);
    edData2->SetText(Hoje(), fw::web::Fire::No);
    edData1->SetFocus();
}

std::optional<std::string> TfrmRel_Visitas_Realizadas::MontaSQL(fw::data::Params& params) {
    // The measures of every visit of the unit, merged by visit afterwards.
    Tdm& d = dm(GetSession());
    cdsprov.Close();
    // The query dataset belongs to the session's main data module and serves other callers too, so
    // it is closed and its old parameters are cleared before this command is set up.
    d.cdsGet_Data->Close();
    d.cdsGet_Data->SetCommandText(kProvidencias);
    d.cdsGet_Data->Params().Clear();
    d.cdsGet_Data->Params().Set("CD_UNIDADE", fw::data::Value(Unidade()));
    d.cdsGet_Data->OpenSetDataTo(cdsprov);

    std::string where = "WHERE (V.CD_UNIDADE=:CD_UNIDADE) ";
    params.Set("CD_UNIDADE", fw::data::Value(Unidade()));
    if (!PeriodoObrigatorio(where, params, "V.DT_VISITA", icAlerta)) return std::nullopt;
    if (!CodigosVisita(where, params)) return std::nullopt;
    return std::string(kVisitas) + where + " ORDER BY V.DT_VISITA, V.HR_VISITA";
}

void TfrmRel_Visitas_Realizadas::PreencheProvidencias() {
    // With no measures loaded, each PROVIDENCIAS simply stays null.
    if (!cdsprov.Active() || cdsprov.IsEmpty()) return;
    fw::data::Field& visita = cdsRel.FieldByName("CD_VISITA");
    fw::data::Field& texto = cdsRel.FieldByName("PROVIDENCIAS");
    fw::data::Field& prov_visita = cdsprov.FieldByName("CD_VISITA");
    fw::data::Field& descricao = cdsprov.FieldByName("PV_DESCRI");
    for (cdsRel.First(); !cdsRel.Eof(); cdsRel.Next()) {
        const std::string codigo = visita.AsString();
        cdsprov.First();
        // A visit without measures is skipped with its text still null; the loop header moves on
        // to the next visit.
        if (!cdsprov.Locate("CD_VISITA", visita.GetValue())) continue;
        EditaDataSet(cdsRel);
        std::string providencias = descricao.AsString();
        // Locate has to stop on the first row of the visit's run, since the scan goes only forward
        // from there. Measures A, B and C of one visit become "A, \rB, \rC".
        for (cdsprov.Next(); !cdsprov.Eof() && prov_visita.AsString() == codigo; cdsprov.Next())
            providencias += ", \r" + descricao.AsString();
        texto.SetAsString(providencias);
        cdsRel.Post();
    }
}

}  // namespace tolv
