// What the written PDF holds, read back with poppler's tools: fonts embedded
// as subsets with a Unicode map, pictures stored once however many pages show
// them (JPEG as it is, transparent PNG with its mask), and texts cut to their
// box still copied whole.

#include <gtest/gtest.h>

#include <cairo.h>

#include <regex>
#include <set>
#include <sstream>

#include "framework/report/memory_pipeline.h"
#include "framework/report/report.h"
#include "tests/report/report_test_util.h"

using namespace fw::report;
using fw::data::Value;
using report_test::ScratchDir;

namespace {

// 16 x 8 pixels, baseline RGB.
const std::string kJpeg(
    "\xff\xd8\xff\xdb\x00\x43\x00\x14\x0e\x0f\x12\x0f\x0d\x14\x12\x10\x12\x17\x15\x14\x18\x1e\x32\x21"
    "\x1e\x1c\x1c\x1e\x3d\x2c\x2e\x24\x32\x49\x40\x4c\x4b\x47\x40\x46\x45\x50\x5a\x73\x62\x50\x55\x6d"
    "\x56\x45\x46\x64\x88\x65\x6d\x77\x7b\x81\x82\x81\x4e\x60\x8d\x97\x8c\x7d\x96\x73\x7e\x81\x7c\xff"
    "\xdb\x00\x43\x01\x15\x17\x17\x1e\x1a\x1e\x3b\x21\x21\x3b\x7c\x53\x46\x53\x7c\x7c\x7c\x7c\x7c\x7c"
    "\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c"
    "\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\x7c\xff\xc0\x00\x11"
    "\x08\x00\x08\x00\x10\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01\xff\xc4\x00\x15\x00\x01\x01\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x05\xff\xc4\x00\x14\x10\x01\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xc4\x00\x15\x01\x01\x01\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x04\x06\xff\xc4\x00\x14\x11\x01\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\xff\xda\x00\x0c\x03\x01\x00\x02\x11\x03\x11\x00\x3f\x00\x9a"
    "\x00\xca\x07\xff\xd9",
    269);

//! A PNG whose left half is see-through.
std::string HalfClearPng(int width, int height) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 0.8, 0.1, 0.1);
    cairo_rectangle(cr, width / 2.0, 0, width / 2.0, height);
    cairo_fill(cr);
    cairo_destroy(cr);
    return report_test::PngOf(s);
}

Component Box(ComponentKind kind, std::string name, double left, double width) {
    Component c;
    c.kind = kind;
    c.name = std::move(name);
    c.left = left;
    c.top = 0.5;
    c.width = width;
    c.height = 4.5;
    c.font.size = 9;
    return c;
}

Component Picture(std::string name, double left, std::string bytes) {
    Component c = Box(ComponentKind::Image, std::move(name), left, 20);
    c.height = 12;
    c.picture = std::move(bytes);
    c.picture_stretch = true;
    return c;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

}  // namespace

TEST(PdfOutput, FontsPicturesAndCutTextsReadBack) {
    ScratchDir dir;
    MemoryPipeline rows({"NOME"});
    for (int i = 1; i <= 120; ++i)
        rows.AddRow({Value("ESTABELECIMENTO Nº " + std::to_string(i) + " DE NOME COMPRIDO DEMAIS PARA A COLUNA")});
    Layout layout;
    layout.pipeline = "Rel";
    Band header;
    header.kind = BandKind::PageHeader;
    header.name = "Cabecalho";
    header.height = 14;
    header.components = {Picture("imgPng", 0, report_test::MakePng(40, 20)), Picture("imgJpeg", 30, kJpeg),
                         Picture("imgClara", 60, HalfClearPng(24, 12))};
    Component underlined = Box(ComponentKind::Label, "lblSublinhado", 90, 60);
    underlined.text = "Sublinhado";
    underlined.font.underline = true;
    header.components.push_back(underlined);
    Band detail;
    detail.kind = BandKind::Detail;
    detail.name = "Detalhe";
    detail.height = 5;
    Component name = Box(ComponentKind::DBText, "dbtNome", 0, 45);  // too narrow: cut with an ellipsis
    name.field = "NOME";
    detail.components = {name};
    layout.bands = {header, detail};
    Report report(layout);
    report.BindPipeline("Rel", rows);
    RenderResult r = report.RenderPdf(dir / "saida.pdf", report_test::Options());
    ASSERT_GE(r.page_count, 2);
    const std::string pdf = (dir / "saida.pdf").string();

    // Every font embedded, as a subset, with its Unicode map.
    std::vector<std::string> fonts = Lines(report_test::Run("pdffonts '" + pdf + "'"));
    ASSERT_GE(fonts.size(), 3u);
    for (size_t i = 2; i < fonts.size(); ++i)
        EXPECT_TRUE(std::regex_search(fonts[i], std::regex(R"(^[A-Z]{6}\+LiberationSans\S*\s.*\syes\s+yes\s+yes\s)")))
            << fonts[i];

    // Each picture is one object on every page; the JPEG goes in as it is and
    // the see-through PNG carries a soft mask.
    std::map<std::string, std::set<std::string>> objects;  // kind and size -> object numbers
    int pages_with_jpeg = 0;
    for (const std::string& line : Lines(report_test::Run("pdfimages -list '" + pdf + "'"))) {
        std::smatch m;
        if (!std::regex_search(line, m, std::regex(R"(^\s*\d+\s+\d+\s+(\w+)\s+(\d+)\s+(\d+)\s+\w+\s+\d+\s+\d+\s+(\w+)\s+\w+\s+(\d+))")))
            continue;
        objects[m[1].str() + " " + m[2].str() + "x" + m[3].str() + " " + m[4].str()].insert(m[5].str());
        pages_with_jpeg += m[4].str() == "jpeg";
    }
    EXPECT_EQ(pages_with_jpeg, r.page_count);
    std::vector<std::string> expected = {"image 16x8 jpeg", "image 24x12 image", "image 40x20 image", "smask 24x12 image"};
    std::vector<std::string> kinds;
    for (const auto& [kind, ids] : objects) {
        kinds.push_back(kind);
        EXPECT_EQ(ids.size(), 1u) << kind;
    }
    EXPECT_EQ(kinds, expected);

    // A cut text shows its ellipsis and still copies whole; the underlined label reads as written.
    std::string text = report_test::PdfText(dir / "saida.pdf");
    EXPECT_NE(text.find("ESTABELECIMENTO Nº 120 DE NOME COMPRIDO DEMAIS PARA A COLUNA"), std::string::npos) << text;
    EXPECT_NE(text.find("Sublinhado"), std::string::npos) << text;
    std::vector<report_test::Word> words = report_test::PdfWords(dir / "saida.pdf");
    double right = 0;
    for (const auto& w : words)
        if (w.page == 1 && w.y_min > 40)
            right = std::max(right, w.x_max);
    EXPECT_GT(right, 0);
    EXPECT_LT(right, MmToPt(45) + 36);  // drawn inside its column (page margin plus box), however it copies
}
