// The registry listing printed from a screen's list, read back with pdftotext.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "core/dm_principal.h"
#include "reports/listagem_cadastro.h"
#include "tests/reports/reports_fixture.h"

namespace tolv {
namespace {

// The first string also becomes the start of the PDF's file name, which the first test checks.
const ListagemCadastro kProvidencias{
    "Providencias",
    {.title = "Relação de Providências", .columns = {{"Código", "PV_CODIGO", 20}, {"Descrição", "PV_DESCRI"}}}};

// Adds to the shared fixture a list that belongs to the screen, separate from the one in the data
// module, so a test can tell whether printing disturbs it.
class ListagemTest : public ReportsTest {
protected:
    //! A screen's list as the registry holds it after a search.
    void EncheLista(int linhas) {
        std::vector<fw::data::FieldDef> defs = {{.name = "PV_CODIGO", .type = fw::data::FieldType::Integer},
                                                {.name = "PV_DESCRI", .type = fw::data::FieldType::String, .size = 60}};
        fw::data::DataPacket p;
        p.fields = defs;
        // Codes and descriptions count from 1, so the last row's number equals the row count; zero
        // rows loads the fields with no data.
        for (int i = 1; i <= linhas; ++i)
            p.rows.push_back({Value(int64_t(i)), Value("INTERDIÇÃO DO ESTABELECIMENTO Nº " + std::to_string(i))});
        cdsLista.LoadPacket(p);
    }
    ClientDataSet cdsLista{"cdsLista"};
};

TEST_F(ListagemTest, PrintsHeaderRowsFooterAndCountOnEveryPage) {
    EncheLista(150);
    cdsLista.Last();  // the screen's cursor stays where it was
    ASSERT_TRUE(ImprimirListagem(*rel, *dm, kProvidencias, cdsLista));
    ASSERT_TRUE(erros_mostrados.empty()) << erros_mostrados.front();
    ASSERT_EQ(previas.size(), 1u);
    // The name is the listing's own plus the print time, 14:35:12 and 123 thousandths, matching
    // the time in the footer.
    EXPECT_EQ(previas[0].arquivo.filename(), "Providencias_143512.123.pdf");
    // Printing has to walk all the rows, yet the screen's list must still stand on row 150
    // afterwards.
    EXPECT_EQ(cdsLista.RecNo(), 150);
    // The data module's own list ends up with the same 150 rows.
    EXPECT_EQ(dm->cdsLista->RecordCount(), 150);

    const std::string texto = PdfText(previas[0].arquivo);
    std::vector<std::string> paginas;
    // Each page ends with a form feed; b is the start of the page and e its end, so the next page
    // starts at e + 1.
    for (size_t b = 0, e; (e = texto.find('\f', b)) != std::string::npos; b = e + 1)
        paginas.push_back(texto.substr(b, e - b));
    // With at least two pages, the first and last differ, which the check that the count is absent
    // from the first page relies on.
    ASSERT_GE(paginas.size(), 2u);
    const std::string total = std::to_string(paginas.size());
    for (size_t i = 0; i < paginas.size(); ++i) {
        const std::string& p = paginas[i];
        SCOPED_TRACE("página " + std::to_string(i + 1));
        EXPECT_NE(p.find("PREFEITURA MUNICIPAL DE SÃO JOSÉ DO ITAÚNA"), std::string::npos);
        EXPECT_NE(p.find("Relação de Providências"), std::string::npos);
        EXPECT_NE(p.find("Código"), std::string::npos);
        EXPECT_NE(p.find("Descrição"), std::string::npos);
        EXPECT_NE(p.find("Emitido em 12/12/2026 14:35:12"), std::string::npos);
        EXPECT_NE(p.find("Página " + std::to_string(i + 1) + " de " + total), std::string::npos);
        // The footer comes after every row of its page.
        EXPECT_LT(p.rfind("INTERDIÇÃO"), p.find("Emitido em"));
    }
    EXPECT_NE(paginas.front().find("INTERDIÇÃO DO ESTABELECIMENTO Nº 1\n"), std::string::npos);
    EXPECT_NE(paginas.back().find("INTERDIÇÃO DO ESTABELECIMENTO Nº 150"), std::string::npos);
    EXPECT_TRUE(std::regex_search(paginas.back(), std::regex("Quantidade:\\s+150")));
    EXPECT_EQ(paginas.front().find("Quantidade:"), std::string::npos);
    // Every row once.
    for (int n : {1, 75, 149})
        EXPECT_EQ(std::count_if(paginas.begin(), paginas.end(),
                                [&](const std::string& p) {
                                    // The line break ends the number, so 1 does not also match 10
                                    // or 150. Pages are counted, not matches, so a row printed
                                    // again after a page break would give 2.
                                    return p.find("Nº " + std::to_string(n) + "\n") != std::string::npos;
                                }),
                  1)
            << n;
}

// Both a list that was never loaded and one loaded with no rows make the call return false, with
// no preview, alert or error shown.
TEST_F(ListagemTest, NothingHappensWithoutAList) {
    EXPECT_FALSE(ImprimirListagem(*rel, *dm, kProvidencias, cdsLista));  // never searched
    EncheLista(0);
    EXPECT_FALSE(ImprimirListagem(*rel, *dm, kProvidencias, cdsLista));  // empty result
    EXPECT_TRUE(previas.empty());
    EXPECT_TRUE(alertas.empty());
    EXPECT_TRUE(erros_mostrados.empty());
}

}  // namespace
}  // namespace tolv
