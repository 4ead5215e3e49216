// The layout file format: what is saved loads back the same; anything else
// is recognised as foreign or corrupt without throwing.

#include <gtest/gtest.h>

#include "framework/report/layout_json.h"
#include "framework/report/listing_layout.h"
#include "framework/report/report.h"
#include "tests/report/report_test_util.h"

using namespace fw::report;

namespace {

//! A layout that uses every kind of band and component and non-default settings.
Layout EveryFeature() {
    // The listing builder gives the pipeline bands to start from; from here on each setting is
    // moved off the value the builder or a default would give, because a field left at its default
    // would compare equal even if saving dropped it.
    ListingDesign design;
    design.title = "Relação de Providências";
    design.columns = {{"Código", "PV_CODIGO", 20, TextAlign::Right, "0000"}, {"Descrição", "PV_DESCRI"}};
    Layout layout = BuildListingLayout(design);
    layout.device_type = "Printer";
    layout.page.paper = PaperKind::Custom;
    layout.page.orientation = Orientation::Landscape;
    layout.page.width = 100;
    layout.page.height = 150;
    layout.page.margin_left = 3;

    // The reference edits the band inside the layout, so the components pushed below need no
    // copying back. No other band is added while it is in use.
    Band& title = layout.AddBand(BandKind::Title, "Titulo", 12.5);
    title.keep_together = true;
    Component memo;
    memo.kind = ComponentKind::Memo;
    memo.name = "mmoObs";
    memo.text = "Linha 1\nLinha 2 – ação";
    memo.stretch = true;
    memo.font = {"Times New Roman", 9.5, false, true, true, 0x336699};
    title.components.push_back(memo);
    Component image;
    image.kind = ComponentKind::Image;
    image.name = "imgLogo";
    // The length has to be given: the bytes hold a zero after the first eight, and building from
    // the bare literal would stop there. All 17 bytes, among them 0xff, which is not valid UTF-8,
    // must come back from a text format unchanged.
    image.picture = std::string("\x89PNG\r\n\x1a\n\0\xff binary", 17);
    image.picture_stretch = true;
    image.keep_aspect = false;
    image.center = true;
    title.components.push_back(image);
    Component box;
    box.kind = ComponentKind::Shape;
    box.name = "shpMoldura";
    box.fill_color = 0xEEEEEE;
    box.pen_width = 1.25;
    title.components.push_back(box);
    Component vline;
    vline.kind = ComponentKind::Line;
    vline.name = "lnVertical";
    vline.vertical = true;
    vline.line_style = LineStyle::Dashed;
    title.components.push_back(vline);
    Component variable;
    variable.kind = ComponentKind::Variable;
    variable.name = "varSituacao";
    variable.display_format = "#,##0.00";
    title.components.push_back(variable);

    // A group carries its header and footer bands itself, so they are filled in here rather than
    // through AddBand. The table of bad blobs below expects a groupHeader in the top-level band
    // list to be Corrupt.
    Group group;
    group.name = "grpTipo";
    group.field = "PV_TIPO";
    group.new_page = true;
    group.reprint_header = true;
    group.header.name = "CabTipo";
    group.footer.name = "RodTipo";
    Component total;
    total.kind = ComponentKind::DBCalc;
    total.name = "calcTotal";
    total.calc = CalcKind::Sum;
    total.field = "VALOR";
    // The total refers to its group by name, so this string has to equal group.name above.
    total.reset_group = "grpTipo";
    total.look_ahead = true;
    group.header.components.push_back(total);
    layout.groups.push_back(group);

    // The nested report is filled from the inside out: push_back stores a copy, so the item must
    // be in its band, and the band in sub, before the outer one is pushed. A change made to
    // sub_detail after that would not reach the layout.
    Component sub;
    sub.kind = ComponentKind::SubReport;
    sub.name = "subItens";
    sub.pipeline = "Itens";
    Band sub_detail;
    sub_detail.name = "DetalheItens";
    Component item;
    item.kind = ComponentKind::DBMemo;
    item.name = "dbmItem";
    item.field = "DESCRICAO";
    sub_detail.components.push_back(item);
    sub.bands.push_back(sub_detail);
    // FindBand's pointer is used unchecked, so this needs the listing builder to have made a
    // Summary band.
    layout.FindBand(BandKind::Summary)->components.push_back(sub);
    return layout;
}

}  // namespace

TEST(LayoutJson, RoundTripKeepsEverything) {
    Layout layout = EveryFeature();
    std::string saved = SaveLayout(layout);
    // The signature must be the very first key, since a blob with the version ahead of it is taken
    // as Foreign below. The first 60 characters are printed if this fails.
    ASSERT_TRUE(saved.starts_with("{\n\t\"format\": \"tolv-report\",\n\t\"version\": 1")) << saved.substr(0, 60);

    LoadResult loaded = LoadLayout(saved);
    ASSERT_EQ(loaded.status, LoadStatus::Ok) << loaded.message;
    EXPECT_TRUE(loaded.layout == layout);
    // Saving the loaded layout must give the same text byte for byte, which also pins key order
    // and number formatting, things the comparison of layouts cannot see.
    EXPECT_EQ(SaveLayout(loaded.layout), saved);

    // Through a file as well.
    report_test::ScratchDir dir;
    SaveLayoutFile(layout, dir / "rel.json");
    LoadResult from_file = LoadLayoutFile(dir / "rel.json");
    ASSERT_TRUE(from_file.Ok()) << from_file.message;
    EXPECT_TRUE(from_file.layout == layout);
}

TEST(LayoutJson, CartaIsLetterAndMissingKeysTakeDefaults) {
    // The page object names only the paper, the band has no height and the component no name or
    // font, so the rest of the layout has to come from defaults.
    LoadResult r = LoadLayout(R"({"format":"tolv-report","version":1,"page":{"paper":"Carta"},
        "bands":[{"kind":"detail","components":[{"kind":"dbText","field":"X"}]}]})");
    ASSERT_TRUE(r.Ok()) << r.message;
    EXPECT_EQ(r.layout.page.paper, PaperKind::Letter);
    EXPECT_DOUBLE_EQ(r.layout.page.margin_top, 6.35);
    ASSERT_NE(r.layout.FindBand(BandKind::Detail), nullptr);
    // at(0) throws if the component was not loaded, so the test fails there instead of reading
    // past the end.
    EXPECT_EQ(r.layout.FindBand(BandKind::Detail)->components.at(0).font.name, "Arial");
}

TEST(LayoutJson, ForeignAndCorruptBlobsNeverThrow) {
    struct Case {
        const char* what;
        std::string blob;
        LoadStatus expected;
    };
    // The explicit length keeps the leading zero byte. Without it the string would be empty and
    // this case would only repeat the first one.
    const std::string binary("\x00\x01TPF0\x0bReport\xff\xfe\x00\x00", 16);
    // The signature draws the line between the results. A blob that does not open with the format
    // key is Foreign; one that does but then breaks the syntax, the types or the ranges is
    // Corrupt. For example, margins of 6 and 6 on a page 10 wide leave no room, so that page is
    // Corrupt though its JSON is well formed. Version 7 has a status of its own.
    const Case cases[] = {
        {"empty", "", LoadStatus::Foreign},
        {"binary stream", binary, LoadStatus::Foreign},
        {"picture", std::string("\x89PNG\r\n\x1a\n", 8), LoadStatus::Foreign},
        {"another program's text template", "object rptLista: TRelatorio\r\n  Left = 0\r\nend\r\n", LoadStatus::Foreign},
        {"JSON of another shape", R"({"name":"x","bands":[]})", LoadStatus::Foreign},
        {"signature not first", R"({"version":1,"format":"tolv-report"})", LoadStatus::Foreign},
        {"XML", "<?xml version=\"1.0\"?><report/>", LoadStatus::Foreign},
        {"truncated", R"({"format":"tolv-report","version":1,"bands":[{"kind":"det)", LoadStatus::Corrupt},
        {"no version", R"({"format":"tolv-report"})", LoadStatus::Corrupt},
        {"bands not a list", R"({"format":"tolv-report","version":1,"bands":3})", LoadStatus::Corrupt},
        {"unknown component", R"({"format":"tolv-report","version":1,"bands":[{"kind":"detail","components":[{"kind":"chart"}]}]})", LoadStatus::Corrupt},
        {"wrong type", R"({"format":"tolv-report","version":1,"bands":[{"kind":"detail","height":"alto"}]})", LoadStatus::Corrupt},
        {"negative height", R"({"format":"tolv-report","version":1,"bands":[{"kind":"detail","height":-1}]})", LoadStatus::Corrupt},
        {"bad picture", R"({"format":"tolv-report","version":1,"bands":[{"kind":"title","components":[{"kind":"image","picture":"@@@"}]}]})", LoadStatus::Corrupt},
        {"group band at top", R"({"format":"tolv-report","version":1,"bands":[{"kind":"groupHeader"}]})", LoadStatus::Corrupt},
        {"page inside out", R"({"format":"tolv-report","version":1,"page":{"paper":"Custom","width":10,"height":10,"margins":{"left":6,"right":6}}})", LoadStatus::Corrupt},
        {"newer version", R"({"format":"tolv-report","version":7})", LoadStatus::NewerVersion},
    };
    for (const Case& c : cases) {
        LoadResult r;
        // The result is assigned inside the macro so that a throw is reported with the name of the
        // case and the loop goes on to the next one.
        EXPECT_NO_THROW(r = LoadLayout(c.blob)) << c.what;
        EXPECT_EQ(r.status, c.expected) << c.what << ": " << r.message;
        // Each failed load must also say why, whatever its status.
        if (!r.Ok()) {
            EXPECT_FALSE(r.message.empty()) << c.what;
        }
    }
    // Loading a bad blob into a report keeps the design it had.
    Report report(EveryFeature());
    EXPECT_EQ(report.LoadFrom(binary).status, LoadStatus::Foreign);
    // EveryFeature builds an equal layout on each call, so a fresh one serves as the expected
    // value.
    EXPECT_TRUE(report.GetLayout() == EveryFeature());
    EXPECT_EQ(LoadLayoutFile("/nonexistent/rel.json").status, LoadStatus::Foreign);
}
