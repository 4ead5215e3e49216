// The registry listing rendered for real and read back with pdftotext:
// municipality header, rows, page footer, count; page breaks; no data.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "framework/report/listing_layout.h"
#include "framework/report/memory_pipeline.h"
#include "framework/report/report.h"
#include "tests/report/report_test_util.h"

using namespace fw::report;
using fw::data::Value;
using report_test::ScratchDir;

namespace {

// The first column has a width and the second leaves it out, so both ways of declaring a column
// are rendered.
ListingDesign Providencias() {
    ListingDesign design;
    design.title = "Relação de Providências";
    design.columns = {{"Código", "PV_CODIGO", 25}, {"Descrição", "PV_DESCRI"}};
    return design;
}

// One row of municipality data. The picture goes in as raw bytes from a begin/end pair, so zero
// bytes inside the PNG are kept. The default size of 120 by 140 is what the pdfimages check looks
// for, and a test can pass other bytes to try a bad picture.
MemoryPipeline CabMunicipio(std::string brasao = report_test::MakePng(120, 140)) {
    return MemoryPipeline({"CLIENTE", "ENDERECO", "MUNICIPIO", "ESTADO", "CEP", "BRASAO"},
                          {{"PREFEITURA MUNICIPAL DE SÃO JOSÉ DO ITAÚNA", "RUA DA CONCEIÇÃO, 145 - CENTRO",
                            "SÃO JOSÉ DO ITAÚNA", "MG", "35.680-000",
                            Value(fw::data::Bytes(brasao.begin(), brasao.end()))}});
}

// Rows are numbered from 1 in both the code and the description, so a printed number tells which
// row it came from. Zero rows gives a pipeline with its fields but no data.
MemoryPipeline Lista(int rows) {
    MemoryPipeline p({"PV_CODIGO", "PV_DESCRI"});
    for (int i = 1; i <= rows; ++i)
        p.AddRow({Value(i), Value("INTERDIÇÃO PARCIAL DO ESTABELECIMENTO Nº " + std::to_string(i))});
    return p;
}

// Members are built in the order declared and destroyed in reverse, so both pipelines exist before
// the report they are bound to and outlive it. Keep the report last.
struct Fixture {
    MemoryPipeline cab = CabMunicipio();
    MemoryPipeline lista;
    Report report{BuildListingLayout(Providencias())};
    explicit Fixture(int rows) : lista(Lista(rows)) {
        report.BindPipeline("CabMunicipio", cab);
        report.BindPipeline("Lista", lista);
    }
};

// Gives the zero-based line of the first match by counting the newlines before it: looking for "c"
// in "a\nb\nc" gives 2. A missing text gives npos, larger than any line number, so in EXPECT_LT it
// fails on the left side but passes on the right.
size_t LineOf(const std::string& page, const std::string& needle) {
    size_t pos = page.find(needle);
    return pos == std::string::npos ? std::string::npos
                                    : static_cast<size_t>(std::count(page.begin(), page.begin() + static_cast<long>(pos), '\n'));
}

}  // namespace

TEST(ListingRender, OnePageHasHeaderRowsFooterAndCount) {
    ScratchDir dir;
    Fixture f(3);
    RenderResult r = f.report.RenderPdf(dir / "Providencias.pdf", report_test::Options());
    EXPECT_EQ(r.page_count, 1);
    // No hook may be left without something in the layout to attach to.
    EXPECT_TRUE(r.unmatched_hooks.empty());

    std::vector<std::string> pages = report_test::PdfPages(dir / "Providencias.pdf");
    ASSERT_EQ(pages.size(), 1u);
    const std::string& p = pages[0];
    // Accented text survives shaping, embedding and extraction.
    for (const char* text : {"PREFEITURA MUNICIPAL DE SÃO JOSÉ DO ITAÚNA", "RUA DA CONCEIÇÃO, 145 - CENTRO",
                             "SÃO JOSÉ DO ITAÚNA", "35.680-000", "Relação de Providências", "Código", "Descrição",
                             "INTERDIÇÃO PARCIAL DO ESTABELECIMENTO Nº 3", "Emitido em 12/12/2026 14:35:12",
                             "Página 1 de 1"})
        EXPECT_NE(p.find(text), std::string::npos) << text << "\n" << p;
    // The gap is matched loosely because pdftotext pads with spaces to keep the layout. The word
    // boundary stops a count such as 30 from passing as 3.
    EXPECT_TRUE(std::regex_search(p, std::regex(R"(Quantidade:\s+3\b)"))) << p;

    // Header, column titles, rows in order, summary, then the footer.
    size_t title = LineOf(p, "Relação de Providências"), columns = LineOf(p, "Descrição");
    // The line break in the needle ends the number, so "Nº 1" cannot match the start of a longer
    // one, and it shows that the description closes its line.
    size_t row1 = LineOf(p, "Nº 1\n"), row3 = LineOf(p, "Nº 3\n");
    size_t count = LineOf(p, "Quantidade:"), footer = LineOf(p, "Emitido em");
    EXPECT_LT(LineOf(p, "PREFEITURA"), title);
    EXPECT_LT(title, columns);
    EXPECT_LT(columns, row1);
    EXPECT_LT(row1, row3);
    EXPECT_LT(row3, count);
    EXPECT_LT(count, footer);
    // Code and description must share one line with nothing else on it, which the order checks
    // above do not show.
    EXPECT_TRUE(std::regex_search(p, std::regex(R"(\n\s*1\s+INTERDIÇÃO PARCIAL DO ESTABELECIMENTO Nº 1\n)"))) << p;

    // The coat of arms is embedded once.
    std::string images = report_test::Run("pdfimages -list '" + (dir / "Providencias.pdf").string() + "'");
    EXPECT_NE(images.find(" 120   140 "), std::string::npos) << images;
    // Only the finished file is left behind.
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"Providencias.pdf"});
}

TEST(ListingRender, PagesRepeatHeadersAndFooterIsNeverOverlapped) {
    ScratchDir dir;
    Fixture f(150);
    RenderResult r = f.report.RenderPdf(dir / "longa.pdf", report_test::Options());
    // Three pages give a first, a middle and a last one, so the checks below also see a page that
    // neither starts nor ends the list.
    ASSERT_GE(r.page_count, 3);

    std::vector<std::string> pages = report_test::PdfPages(dir / "longa.pdf");
    ASSERT_EQ(static_cast<int>(pages.size()), r.page_count);
    // Kept outside the page loop so that the numbering has to run on across page breaks.
    int expected_row = 1;
    for (size_t i = 0; i < pages.size(); ++i) {
        const std::string& p = pages[i];
        SCOPED_TRACE("page " + std::to_string(i + 1));
        EXPECT_NE(p.find("PREFEITURA MUNICIPAL DE SÃO JOSÉ DO ITAÚNA"), std::string::npos);
        EXPECT_NE(p.find("Relação de Providências"), std::string::npos);
        EXPECT_NE(p.find("Descrição"), std::string::npos);
        EXPECT_NE(p.find("Página " + std::to_string(i + 1) + " de " + std::to_string(pages.size())), std::string::npos);
        // Rows continue where the previous page stopped, none lost or repeated.
        std::regex row_re(R"(ESTABELECIMENTO Nº (\d+))");
        // The counter moves on whether or not the number matched, so a single lost row shows up as
        // a mismatch on every row after it.
        for (auto it = std::sregex_iterator(p.begin(), p.end(), row_re); it != std::sregex_iterator(); ++it)
            EXPECT_EQ(std::stoi((*it)[1]), expected_row++);
        // The count belongs to the end of the list: it must be on the last page and on no other.
        bool last = i + 1 == pages.size();
        EXPECT_EQ(p.find("Quantidade:") != std::string::npos, last);
    }
    // The counter stands one past the last row seen, so 150 rows leave it at 151. This catches
    // rows missing at the very end, which the loop cannot notice.
    EXPECT_EQ(expected_row, 151);

    // Geometry: every row and the summary end above the footer's rule on each page.
    std::vector<report_test::Word> words = report_test::PdfWords(dir / "longa.pdf");
    for (int page = 1; page <= r.page_count; ++page) {
        // Heights are measured from the top of the page, so a larger value is lower down. The body
        // keeps its largest bottom edge and the footer its smallest top edge. A page with no
        // footer words would keep 1e9 and pass both checks, but the loop above already demands the
        // page number on each page.
        double lowest_body = 0, footer_top = 1e9;
        for (const auto& w : words) {
            if (w.page != page)
                continue;
            // These two words stand for the footer; neither occurs in the rows, the title or the
            // column headings.
            bool footer = w.text == "Emitido" || w.text == "Página";
            if (footer)
                footer_top = std::min(footer_top, w.y_min);
            else if (w.text == "ESTABELECIMENTO" || w.text == "Quantidade:")
                lowest_body = std::max(lowest_body, w.y_max);
        }
        // The body must end more than 2 points above the footer text, which leaves space for the
        // rule between them.
        EXPECT_LT(lowest_body, footer_top - 2) << "page " << page;
        // The footer stands at the foot of the page (Letter: 792 pt high).
        EXPECT_GT(footer_top, 792 - 40) << "page " << page;
    }
}

TEST(ListingRender, NoDataGivesOneBlankPage) {
    ScratchDir dir;
    Fixture f(0);
    RenderResult r = f.report.RenderPdf(dir / "vazio.pdf", report_test::Options());
    EXPECT_EQ(r.page_count, 1);
    std::vector<std::string> pages = report_test::PdfPages(dir / "vazio.pdf");
    ASSERT_EQ(pages.size(), 1u);
    // Apart from spaces and line breaks the page holds no text at all: with no rows, even the
    // municipality header and the footer are left out.
    EXPECT_EQ(pages[0].find_first_not_of(" \n"), std::string::npos) << pages[0];
    std::string info = report_test::Run("pdfinfo '" + (dir / "vazio.pdf").string() + "'");
    EXPECT_NE(info.find("612 x 792 pts (letter)"), std::string::npos) << info;
    // The document title is this fixed text and not the title of the listing.
    EXPECT_TRUE(std::regex_search(info, std::regex(R"(Title:\s+Impressão\n)"))) << info;
}

TEST(ListingRender, PaperAndColumnsFollowTheSpec) {
    ScratchDir dir;
    ListingDesign design;
    design.title = "Relação de Logradouros";
    design.paper = PaperKind::A4;
    design.orientation = Orientation::Landscape;
    // The five-zero format pads the code, so the 7 below has to print as 00007. Two columns give
    // no width, which makes the layout place more than one such column.
    design.columns = {{"Código", "CD", 20, TextAlign::Right, "00000"}, {"Tipo", "TIPO", 25}, {"Nome", "NOME"},
                    {"Bairro", "BAIRRO"}};
    MemoryPipeline cab = CabMunicipio("not a picture");  // an unreadable coat of arms prints nothing
    MemoryPipeline lista({"CD", "TIPO", "NOME", "BAIRRO"}, {{Value(7), "RUA", "DAS PALMEIRAS", "SÃO CRISTÓVÃO"}});
    Report report(BuildListingLayout(design));
    report.BindPipeline("CabMunicipio", cab);
    report.BindPipeline("Lista", lista);
    report.RenderPdf(dir / "ruas.pdf", report_test::Options());
    std::string text = report_test::PdfText(dir / "ruas.pdf");
    EXPECT_TRUE(std::regex_search(text, std::regex(R"(00007\s+RUA\s+DAS PALMEIRAS\s+SÃO CRISTÓVÃO)"))) << text;
    std::string info = report_test::Run("pdfinfo '" + (dir / "ruas.pdf").string() + "'");
    // Landscape puts the long side first: 297 mm is 841.89 points and 210 mm is 595.276.
    EXPECT_NE(info.find("841.89 x 595.276 pts (A4)"), std::string::npos) << info;
}
