// The layout manager's generated keys and the registry listing's order.
#include <gtest/gtest.h>

#include "reports/f_relatorios.h"
#include "reports/listagem_cadastro.h"
#include "tests/reports/reports_fixture.h"

namespace tolv {
namespace {

TEST(GeraNomeLayout, NameWithoutAccentsTimeAndZeroDateCutTo20) {
    const fw::data::Time t = fw::data::Time::FromHms(14, 5, 9, 0);
    // The name takes 14 characters and the time, written as seconds, minutes, hours, takes 6, so
    // the limit of 20 leaves no room for the date. Only the first space becomes an underscore.
    EXPECT_EQ(GeraNomeLayout("Visitas do mês", t), "VISITAS_DO MES090514");
    // After trimming, 4 + 6 + 8 characters make 18, so the zero date 1899-12-30 fits whole.
    EXPECT_EQ(GeraNomeLayout("  Ação  ", t), "ACAO09051418991230");
    EXPECT_EQ(MaiusculasAZ(" visitas é "), " VISITAS é ");
}

TEST_F(ReportsTest, ListingPrintsRowsInTheOrderTheGridShows) {
    fw::data::ClientDataSet lista{"cdsLista"};
    fw::data::DataPacket p;
    p.fields = {{.name = "PV_CODIGO", .type = fw::data::FieldType::Integer},
                {.name = "PV_DESCRI", .type = fw::data::FieldType::String, .size = 60}};
    for (int c : {16, 18, 25, 17})
        p.rows.push_back({Value(int64_t(c)), Value("MEDIDA " + std::to_string(c))});
    lista.LoadPacket(p);
    // The rows were loaded as 16, 18, 25, 17; the index must make them print as 16, 17, 18, 25.
    lista.SetIndexFieldNames("PV_CODIGO");
    const ListagemCadastro listagem{
        "Providencias", {.title = "Relação", .columns = {{"Código", "PV_CODIGO", 20}, {"Descrição", "PV_DESCRI"}}}};
    ASSERT_TRUE(ImprimirListagem(*rel, *dm, listagem, lista));
    const std::string t = PdfText(previas.back().arquivo);
    const size_t a = t.find("MEDIDA 16"), b = t.find("MEDIDA 17"), c = t.find("MEDIDA 18"), d = t.find("MEDIDA 25");
    // A missing last row would be npos and pass the comparisons below, so it is checked first.
    ASSERT_NE(d, std::string::npos);
    EXPECT_LT(a, b);
    EXPECT_LT(b, c);
    EXPECT_LT(c, d);
}

}  // namespace
}  // namespace tolv
