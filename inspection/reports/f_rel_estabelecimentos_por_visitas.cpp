/*
 * Counts the visits of each establishment in a period, or lists the establishments that have no
 * visit date. The choice in rgpListaEstab decides which: MontaSQL reads and checks the dates only
 * for the visited list, then adds the shared filters and the complexity in both cases. AoMostrar
 * fills the lists and proposes the period from the first of the month to today. The statement
 * groups by its descriptive columns so that each establishment gives one row.
 */
#include "inspection/reports/f_rel_estabelecimentos_por_visitas.h"

#include "common/mensagens.h"
#include "common/text_helpers.h"
#include "common/valida_campo_lookup.h"
#include "inspection/reports/desenhos_relatorios.h"

namespace tolv {

using namespace fw::web;

namespace {

// The activity join repeats each visit once per activity, hence COUNT(DISTINCT): 3 visits and 2
// activities make 6 joined rows but count 3. COUNT skips nulls, so an establishment without visits
// gets 0. The visits join is LEFT to keep those establishments for the second list.
const char* const kEstabelecimentos =
    "SELECT E.CD_ESTABELECIMENTO, E.NOME_FANTASIA, E.RAZAO_SOCIAL, CASE WHEN E.FLG_FISICA_JURIDICA = 'F' THEN E.CPF "
    "     ELSE E.CNPJ END AS DOCUMENTO, N.NJ_DESCRI, ES.EF_DESCRI, CASE WHEN E.FLG_FISICA_JURIDICA = 'F' THEN 'PESSOA "
    "FISICA'      WHEN E.FLG_MEI = 'S' THEN 'MEI'      ELSE 'PESSOA JURIDICA' END AS TIPO, "
    "COUNT(DISTINCT(VT.CD_VISITA)) AS QTDE_VISITAS FROM ZQ_ESTABELECIMENTO E LEFT JOIN ZQ_VISITAS VT ON "
    "VT.CD_ESTABELECIMENTO = E.CD_ESTABELECIMENTO LEFT JOIN ZQ_ESTAB_CNAE V ON V.CD_ESTABELECIMENTO = "
    "E.CD_ESTABELECIMENTO LEFT JOIN ZQ_TBESNJ N ON N.NJ_CODIGO = E.CD_NATUREZA_JURIDICA LEFT JOIN ZQ_TBESEA ES ON "
    "ES.EF_CODIGO = E.CD_ESFERA_ADMINISTRATIVA LEFT JOIN ZQ_TBCNAE C ON C.CN_CODIGO = V.CD_CNAE ";

}  // namespace

TfrmRel_EstabelecimentosVisitas::TfrmRel_EstabelecimentosVisitas(Session& s)
    : TfrmRelEstabelecimentoBase(s,
                                 {.nome = "frmRel_EstabelecimentosVisitas",
                                  .caption = ".: Relatório de Estabelecimentos por Visitas",
                                  .origem = "ZQ_REL_EST_POR_VISITAS",
                                  .titulo = "Rel_Estabelecimentos_por_visitas",
                                  .nome_gerenciador = "Estabelecimentos_por_Visitas",
                                  .altura = 384},  // whole on a 1366×768 screen at 200 %
                                 DesenhoEstabelecimentosVisitas()) {
    CriaPeriodo(16);
    CriaEstabelecimento(50);
    CriaTipo(84);
    CriaCnae(118);
    CriaNaturezaEsfera(152);
    // No entry is selected here, unlike in the list choice below, so complexity filters nothing
    // until the user picks one.
    RgpComplex = Add<RadioGroup>(" Complexidade ");
    RgpComplex->SetName("RgpComplex");
    RgpComplex->SetItems({"N/C", "Básica", "Média", "Alta"});
    RgpComplex->SetColumns(4);
    RgpComplex->SetBounds(8, 214, Info().largura - 24, 44);
    rgpListaEstab = Add<RadioGroup>("Listar apenas estabelecimentos");
    rgpListaEstab->SetName("rgpListaEstab");
    rgpListaEstab->SetItems({"Visitados no período", "Não Visitados no período"});
    rgpListaEstab->SetColumns(2);
    rgpListaEstab->SetItemIndex(0, Fire::No);
    rgpListaEstab->SetBounds(8, 262, Info().largura - 24, 44);
}

void TfrmRel_EstabelecimentosVisitas::AoMostrar() {
    PreencheCombos();
    edData1->SetText(PrimeiroDiaDoMes(), Fire::No);
    edData2->SetText(Hoje(), Fire::No);
    edEstabelecimento->SetFocus();
}

std::optional<std::string> TfrmRel_EstabelecimentosVisitas::MontaSQL(fw::data::Params& params) {
    std::string where;
    if (rgpListaEstab->ItemIndex() == 1) {
        // Establishments without a visit date; the period plays no part.
        where += RetornaWhereAnd(where) + "(VT.DT_VISITA IS NULL)";
    } else {
        fw::data::Date ini, fim;
        // A blank date stops the report here, before LePeriodo parses the texts. Each failure on
        // the dates shows one message and returns without a statement.
        if (DataVazia(edData1->Text()) || DataVazia(edData2->Text())) {
            MostraMensagem("Data inválida!", icInformacao);
            edData1->SetFocus();
            return std::nullopt;
        }
        if (!LePeriodo(*edData1, *edData2, icInformacao, ini, fim)) return std::nullopt;
        // BETWEEN with the start after the end matches no row, so the order is checked and the
        // user told instead of getting an empty result.
        if (ini > fim) {
            MostraMensagem("Data de início é maior que a data final. Corrija!", icInformacao);
            edData1->SetFocus();
            return std::nullopt;
        }
        where += RetornaWhereAnd(where) + "(VT.DT_VISITA BETWEEN :DATA1 AND :DATA2)";
        params.Set("DATA1", fw::data::Value(ini));
        params.Set("DATA2", fw::data::Value(fim));
    }
    if (!FiltroEstabelecimento(where, params)) return std::nullopt;
    FiltroTipo(where);
    FiltroCnae(where, params);
    // The position in the group is itself the value compared with CN_COMPLE: "N/C" binds 0 and
    // "Alta" binds 3. So "N/C" is a real filter, and reordering the items would change what is
    // searched.
    if (RgpComplex->ItemIndex() >= 0) {
        where += RetornaWhereAnd(where) + " C.CN_COMPLE = :CN_COMPLE";
        params.Set("CN_COMPLE", fw::data::Value(int64_t(RgpComplex->ItemIndex())));
    }
    FiltroNaturezaEsfera(where, params);
    // The numbers are positions in the SELECT list: the seven columns before QTDE_VISITAS. A
    // column added there has to be counted here as well.
    return std::string(kEstabelecimentos) + where + " GROUP BY 1,2,3,4,5,6,7";
}

}  // namespace tolv
