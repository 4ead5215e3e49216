// Rendering behaviour of the engine: groups and totals, hooks, sub-reports,
// stretching memos, formats per render, and failures that leave no file.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "framework/report/layout_json.h"
#include "framework/report/memory_pipeline.h"
#include "framework/report/report.h"
#include "tests/report/report_test_util.h"

using namespace fw::report;
using fw::data::Decimal;
using fw::data::Value;
using report_test::ScratchDir;

namespace {

// Builds small layouts in code, renders them to PDF in a scratch folder and checks the text, word
// positions and page counts read back from the files. Text makes a basic component, Data and Calc
// specialise it, and MakeBand and the layout functions assemble the parts; rows come from memory
// pipelines that the layout refers to by name. Some tests print through Report, which keeps its
// bindings and hooks from one print to the next, others through the free RenderPdf, which is given
// everything on each call.
Component Text(ComponentKind kind, std::string name, double left, double top, double width, std::string text = {}) {
    Component c;
    c.kind = kind;
    c.name = std::move(name);
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = 4.5;
    c.text = std::move(text);
    c.font.size = 9;
    return c;
}

// An empty pipeline leaves the component on the one of the layout or sub-report it sits in. The
// component's name is "dbt" plus the field, and hooks use it: the failure test reaches field B as
// dbtB.
Component Data(std::string field, double left, double width, std::string format = {}, std::string pipeline = {}) {
    // The name has to be built before field is moved into the component on the next line; the
    // other way round it would be made from a moved-from string.
    Component c = Text(ComponentKind::DBText, "dbt" + field, left, 0.5, width);
    c.field = std::move(field);
    c.display_format = std::move(format);
    c.pipeline = std::move(pipeline);
    return c;
}

// reset names the group a value is kept for, and without it the value runs over the whole report.
// ahead asks for the finished total before the group's rows have printed, which is what a total in
// a group header needs. A count keeps the default format, so 3 prints as "3" and not "3,00".
Component Calc(std::string name, CalcKind kind, std::string field, double left, std::string reset = {},
               bool ahead = false) {
    Component c = Text(ComponentKind::DBCalc, std::move(name), left, 0.5, 40);
    c.calc = kind;
    c.field = std::move(field);
    c.reset_group = std::move(reset);
    c.look_ahead = ahead;
    c.display_format = kind == CalcKind::Count ? "" : "#,##0.00";
    return c;
}

Band MakeBand(BandKind kind, std::string name, double height, std::vector<Component> components) {
    Band b;
    b.kind = kind;
    b.name = std::move(name);
    b.height = height;
    b.components = std::move(components);
    return b;
}

Band Footer() {
    // {pages} is the length of the finished document, so it can't be settled until the last page
    // is laid out: page 1 of three prints "Folha 1/3".
    Component page = Text(ComponentKind::SystemVariable, "sysPagina", 150, 1, 50, "Folha {page}/{pages}");
    return MakeBand(BandKind::PageFooter, "Rodape", 7, {page});
}

//! Sales by type: three types of unequal sizes.
MemoryPipeline Vendas(int per_type = 0) {
    // Item i is worth 10 * i + 0.50, since Decimal{1000 * i + 50, 2} gives 10.50, 20.50 and 30.50.
    // With the default sizes the types add up to 31.00, 61.50 and 10.50, or 103.00 over six rows,
    // an average of 17.1666 that prints as 17,17. The rows of a type follow one another, so each
    // type makes a single group.
    MemoryPipeline p({"TIPO", "ITEM", "VALOR"});
    const char* tipos[] = {"AÇOUGUE", "FARMÁCIA", "PADARIA"};
    int sizes[] = {2, 3, 1};
    for (int t = 0; t < 3; ++t)
        for (int i = 1; i <= (per_type ? per_type : sizes[t]); ++i)
            p.AddRow({tipos[t], std::string(tipos[t]) + " ITEM " + std::to_string(i), Value(Decimal{1000 * i + 50, 2})});
    return p;
}

// The calcs tie themselves to the group by the string "grpTipo", which must match g.name. Header
// and footer total the same field, one ahead and one as the rows pass, so both have to agree:
// 61,50 for FARMÁCIA in each. The calcs in the summary name no group and run over all rows.
Layout GroupedLayout(bool reprint_header = false) {
    Layout layout;
    layout.pipeline = "Rel";
    Group g;
    g.name = "grpTipo";
    g.field = "TIPO";
    g.reprint_header = reprint_header;
    g.header = MakeBand(BandKind::GroupHeader, "CabTipo", 6,
                        {Text(ComponentKind::Label, "lblTipo", 0, 0.5, 20, "Tipo:"), Data("TIPO", 22, 60),
                         Text(ComponentKind::Label, "lblPrevisto", 100, 0.5, 30, "Previsto:"),
                         Calc("calcPrevisto", CalcKind::Sum, "VALOR", 132, "grpTipo", true)});
    g.footer = MakeBand(BandKind::GroupFooter, "RodTipo", 6,
                        {Text(ComponentKind::Label, "lblTotalTipo", 0, 0.5, 25, "Total do tipo"), Data("TIPO", 26, 50),
                         Calc("calcSomaTipo", CalcKind::Sum, "VALOR", 80, "grpTipo"),
                         Calc("calcQtdTipo", CalcKind::Count, "ITEM", 130, "grpTipo")});
    layout.groups.push_back(g);
    layout.bands.push_back(MakeBand(BandKind::Detail, "Detalhe", 5, {Data("ITEM", 5, 70), Data("VALOR", 80, 30, "#,##0.00")}));
    layout.bands.push_back(MakeBand(BandKind::Summary, "Sumario", 6,
                                    {Text(ComponentKind::Label, "lblGeral", 0, 0.5, 30, "Total geral"),
                                     Calc("calcGeral", CalcKind::Sum, "VALOR", 80),
                                     Calc("calcMedia", CalcKind::Average, "VALOR", 130)}));
    layout.bands.push_back(Footer());
    return layout;
}

// Extracted text shows the gaps between columns as runs of spaces; one space for each lets the
// tests look for "1 Ativo". Newlines are kept, so such a match still means the two stood on the
// same line.
std::string Squeeze(std::string text) {
    return std::regex_replace(text, std::regex("[ ]+"), " ");
}

}  // namespace

TEST(EngineRender, GroupsPrintHeadersFootersAndTotals) {
    ScratchDir dir;
    MemoryPipeline rel = Vendas();
    Report report(GroupedLayout());
    report.BindPipeline("Rel", rel);
    report.RenderPdf(dir / "grupos.pdf", report_test::Options());
    std::string text = Squeeze(report_test::PdfText(dir / "grupos.pdf"));

    // Totals ahead in the header, per group in the footer (printed with the
    // group's last row), grand total and average in the summary.
    const char* expected[] = {
        "Tipo: AÇOUGUE Previsto: 31,00",
        "AÇOUGUE ITEM 1 10,50", "AÇOUGUE ITEM 2 20,50",
        "Total do tipo AÇOUGUE 31,00 2",
        "Tipo: FARMÁCIA Previsto: 61,50",
        "FARMÁCIA ITEM 3 30,50",
        "Total do tipo FARMÁCIA 61,50 3",
        "Tipo: PADARIA Previsto: 10,50",
        "Total do tipo PADARIA 10,50 1",
        "Total geral 103,00 17,17",
        "Folha 1/1",
    };
    // Each search starts at the previous match, so the list checks order as well as presence. at
    // stays on the start of that match, which is enough because no two neighbouring entries are
    // equal.
    size_t at = 0;
    for (const char* line : expected) {
        size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << line << "\n" << text;
        at = found;
    }
}

TEST(EngineRender, GroupsOverPagesKeepFooterSpaceAndHeaders) {
    ScratchDir dir;
    // 40 rows for each type, 120 in all, make the groups run over page ends.
    MemoryPipeline rel = Vendas(40);
    Report report(GroupedLayout(true));
    report.BindPipeline("Rel", rel);
    RenderResult r = report.RenderPdf(dir / "grupos.pdf", report_test::Options());
    // With fewer pages the checks on repeated headers would prove little, so the test stops here.
    ASSERT_GE(r.page_count, 3);

    std::vector<std::string> pages = report_test::PdfPages(dir / "grupos.pdf");
    for (size_t i = 0; i < pages.size(); ++i) {
        std::string p = Squeeze(pages[i]);
        SCOPED_TRACE("page " + std::to_string(i + 1) + "\n" + p);
        // Every page opens with a group header (repeated on continuation
        // pages); no page ends on a lone group header.
        size_t first = p.find_first_not_of(" \n");
        // On a page without text, first would be npos and compare would throw, which fails the
        // test as well.
        EXPECT_EQ(p.compare(first, 5, "Tipo:"), 0);
        // The group footer says "Total do tipo" with a small t and no colon, so the last "Tipo:"
        // is a group header. Finding ITEM after it shows that at least one row of the group
        // followed on the same page.
        size_t last_header = p.rfind("Tipo:");
        EXPECT_NE(p.find("ITEM", last_header), std::string::npos);
        EXPECT_NE(p.find("Folha " + std::to_string(i + 1) + "/" + std::to_string(pages.size())), std::string::npos);
    }
    // Nothing of the body reaches into the page footer.
    std::vector<report_test::Word> words = report_test::PdfWords(dir / "grupos.pdf");
    for (int page = 1; page <= r.page_count; ++page) {
        // Positions grow down the page, so the largest y_max belongs to the lowest body text.
        // footer starts high so that the first min takes a real position.
        double lowest = 0, footer = 1e9;
        for (const auto& w : words) {
            if (w.page != page)
                continue;
            // The footer text is read back as two words, "Folha" and "n/m", so either the prefix
            // or the slash marks it. No body text in this report has a slash.
            if (w.text.starts_with("Folha") || w.text.find('/') != std::string::npos)
                footer = std::min(footer, w.y_min);
            else
                lowest = std::max(lowest, w.y_max);
        }
        EXPECT_LT(lowest, footer) << "page " << page;
    }
}

TEST(EngineRender, HooksApplyByNameToWhateverLayoutIsLoaded) {
    ScratchDir dir;
    MemoryPipeline rel({"CODIGO", "SITUACAO"}, {{Value(1), "A"}, {Value(2), "I"}, {Value(3), "A"}});
    Layout layout;
    layout.pipeline = "Rel";
    Component picture = Text(ComponentKind::Image, "imgAssinatura", 150, 0, 20);
    picture.height = 10;
    picture.picture_stretch = true;
    layout.bands.push_back(MakeBand(BandKind::Title, "Titulo", 12,
                                    {Text(ComponentKind::Label, "lblTitulo", 0, 0, 100, "Título de projeto"), picture}));
    layout.bands.push_back(MakeBand(BandKind::Detail, "Detalhe", 5,
                                    {Data("CODIGO", 0, 20), Text(ComponentKind::Variable, "varSituacao", 25, 0.5, 40)}));

    Report report(layout);
    report.BindPipeline("Rel", rel);
    Hooks& hooks = report.GetHooks();
    hooks.OnGetText("lblTitulo", [](std::string& t) { t = "Relação de Situações"; });
    // The hook reads the pipeline itself, so it relies on rel standing on the row being printed
    // when the variable is asked for. rel is captured by reference and has to outlive the renders.
    hooks.OnCalc("varSituacao", [&](Value& v) {
        v = rel.FieldValue("SITUACAO").Get<std::string>() == "A" ? "Ativo" : "Inativo";
    });
    int detail_calls = 0;
    // The hook counts its own calls, so it depends on being asked once for each row; one extra
    // call would drop the wrong row. Row 2 is the only one with "I", which is why "Inativo" must
    // be missing from the text.
    hooks.OnBandPrint("Detalhe", [&] { return ++detail_calls != 2; });  // the second row is left out
    hooks.OnGetPicture("imgAssinatura", [](std::string& p) { p = report_test::MakePng(30, 15); });
    hooks.OnGetText("lblNaoExiste", [](std::string& t) { t = "nunca"; });
    hooks.OnBandPrint("BandaNaoExiste", [] { return false; });

    RenderResult r = report.RenderPdf(dir / "a.pdf", report_test::Options());
    // Hooks for unknown names don't stop the render; the result lists them, the text hook first.
    EXPECT_EQ(r.unmatched_hooks, (std::vector<std::string>{"lblNaoExiste", "BandaNaoExiste"}));
    std::string text = Squeeze(report_test::PdfText(dir / "a.pdf"));
    EXPECT_NE(text.find("Relação de Situações"), std::string::npos) << text;
    EXPECT_NE(text.find("1 Ativo"), std::string::npos) << text;
    EXPECT_EQ(text.find("Inativo"), std::string::npos) << text;
    EXPECT_NE(text.find("3 Ativo"), std::string::npos) << text;
    EXPECT_EQ(text.find("nunca"), std::string::npos) << text;
    // The listing gives the image's size in pixels, and 30 by 15 is what MakePng was asked for.
    // The picture is therefore stored as supplied, even though the component stretches it on the
    // page.
    EXPECT_NE(report_test::Run("pdfimages -list '" + (dir / "a.pdf").string() + "'").find(" 30    15 "), std::string::npos);

    // A stored layout with the same names gets the same hooks; one without
    // them simply prints its own texts.
    Layout stored = layout;
    // bands[1] is Detalhe, the second band pushed, so "extra" lands on the line of each printed
    // row.
    stored.bands[1].components.push_back(Text(ComponentKind::Label, "lblExtra", 80, 0.5, 30, "extra"));
    // The layout goes through its stored form and back. Hooks and bindings belong to the Report
    // and stay in force after the load, so nothing is registered again.
    ASSERT_TRUE(report.LoadFrom(SaveLayout(stored)).Ok());
    // The hook holds detail_calls by reference; without the reset it would count on from the first
    // print and no longer skip row 2.
    detail_calls = 0;
    report.RenderPdf(dir / "b.pdf", report_test::Options());
    text = Squeeze(report_test::PdfText(dir / "b.pdf"));
    EXPECT_NE(text.find("Relação de Situações"), std::string::npos) << text;
    EXPECT_NE(text.find("3 Ativo extra"), std::string::npos) << text;
}

TEST(EngineRender, SubReportPrintsInlineBelowItsBand) {
    ScratchDir dir;
    MemoryPipeline estab({"NOME"}, {{"PADARIA SÃO JOÃO"}});
    MemoryPipeline itens({"DESCRICAO"}, {{"BALCÃO"}, {"FORNO"}, {"CÂMARA FRIA"}});
    Layout layout;
    layout.pipeline = "Estab";
    // The sub-report starts at top 6 in a band 6 high, so it begins just below the band's own
    // text.
    Component sub = Text(ComponentKind::SubReport, "subItens", 0, 6, 190);
    sub.pipeline = "Itens";
    // These bands are read against Itens, so DESCRICAO needs no pipeline of its own. A count with
    // an empty field counts rows, here 3.
    sub.bands = {MakeBand(BandKind::Title, "TituloItens", 6, {Text(ComponentKind::Label, "lblItens", 5, 0.5, 60, "Equipamentos:")}),
                 MakeBand(BandKind::Detail, "DetalheItens", 5, {Data("DESCRICAO", 10, 80)}),
                 MakeBand(BandKind::Summary, "SumarioItens", 6,
                          {Text(ComponentKind::Label, "lblQtd", 5, 0.5, 30, "Equipamentos:"),
                           Calc("calcItens", CalcKind::Count, "", 40)})};
    layout.bands.push_back(MakeBand(BandKind::Detail, "Detalhe", 5, {Data("NOME", 0, 100)}));
    layout.bands.push_back(MakeBand(BandKind::Summary, "Sumario", 6,
                                    {Text(ComponentKind::Label, "lblFim", 0, 0.5, 50, "Fim da ficha"), sub}));
    Report report(layout);
    report.BindPipeline("Estab", estab);
    report.BindPipeline("Itens", itens);
    report.RenderPdf(dir / "ficha.pdf", report_test::Options());
    std::string text = Squeeze(report_test::PdfText(dir / "ficha.pdf"));
    // The pattern fixes the whole order: the band's own label, then the sub-report's title, its
    // three rows and its summary. "Equipamentos:" occurs twice, and only the summary's is followed
    // by the count; the plain space there requires both to be on one line.
    std::regex order(R"(PADARIA SÃO JOÃO\s+Fim da ficha\s+Equipamentos:\s+BALCÃO\s+FORNO\s+CÂMARA FRIA\s+Equipamentos: 3)");
    EXPECT_TRUE(std::regex_search(text, order)) << text;
}

TEST(EngineRender, MemoStretchesItsBandAndSingleRowPipelinesReadAnywhere) {
    ScratchDir dir;
    // Forty words can't fit one line of a column 60 wide, so the memo has to wrap.
    std::string longo;
    for (int i = 0; i < 40; ++i)
        longo += "palavra" + std::to_string(i) + " ";
    MemoryPipeline rel({"COD", "OBS"}, {{Value(1), longo}, {Value(2), "curta"}});
    MemoryPipeline cab({"MUNICIPIO"}, {{"ITAÚNA"}, {"OUTRA"}});  // current row: the first
    Layout layout;
    layout.pipeline = "Rel";
    Component memo = Data("OBS", 20, 60);
    // Data returns a DBText; with the kind changed and stretch set, the text may wrap and the band
    // may grow past its design height of 5.
    memo.kind = ComponentKind::DBMemo;
    memo.stretch = true;
    layout.bands.push_back(MakeBand(BandKind::Detail, "Detalhe", 5,
                                    {Data("COD", 0, 15), memo, Data("MUNICIPIO", 90, 40, "", "Cab")}));
    Report report(layout);
    report.BindPipeline("Rel", rel);
    report.BindPipeline("Cab", cab);
    report.RenderPdf(dir / "memo.pdf", report_test::Options());

    double memo_bottom = 0, second_top = 0;
    int municipios = 0;
    for (const auto& w : report_test::PdfWords(dir / "memo.pdf")) {
        if (w.text.starts_with("palavra"))
            memo_bottom = std::max(memo_bottom, w.y_max);
        if (w.text == "curta")
            second_top = w.y_min;
        municipios += w.text == "ITAÚNA";
    }
    EXPECT_GT(memo_bottom, 40);  // several lines
    // The second row has to begin below the last line of the first memo; a band kept at its design
    // height would print over it.
    EXPECT_GT(second_top, memo_bottom);
    // ITAÚNA prints once for each of the two Rel rows. Cab isn't the pipeline the layout walks, so
    // it stays on its current row and OUTRA isn't reached.
    EXPECT_EQ(municipios, 2);
}

TEST(EngineRender, FormatsArePassedToEachRender) {
    ScratchDir dir;
    // Day 46000, counted from 30/12/1899, is 09/12/2025, the date expected from the Brazilian
    // print.
    MemoryPipeline rel({"VALOR", "DATA"}, {{Value(Decimal{123456789, 2}), Value(fw::data::Date{46000})}});
    Layout layout;
    layout.pipeline = "Rel";
    layout.bands.push_back(MakeBand(BandKind::Detail, "Detalhe", 5,
                                    {Data("VALOR", 0, 40, "#,##0.00"), Data("DATA", 50, 40, "dd/mm/yyyy")}));
    RenderOptions us = report_test::Options();
    us.formats.decimal_separator = '.';
    us.formats.thousand_separator = ',';
    us.formats.date_separator = '-';
    PipelineMap pipelines{{"Rel", &rel}};
    // Both prints share the layout and the pipelines, and the altered settings go first, so
    // separators left over from this call would show up in the next. The second print also needs
    // rel to start again from its first row.
    RenderPdf(layout, pipelines, {}, us, dir / "us.pdf");
    RenderPdf(layout, pipelines, {}, report_test::Options(), dir / "br.pdf");
    EXPECT_NE(report_test::PdfText(dir / "us.pdf").find("1,234,567.89"), std::string::npos);
    std::string br = report_test::PdfText(dir / "br.pdf");
    EXPECT_NE(br.find("1.234.567,89"), std::string::npos) << br;
    EXPECT_NE(br.find("09/12/2025"), std::string::npos) << br;
}

TEST(EngineRender, FailuresLeaveNoFileBehind) {
    ScratchDir dir;
    MemoryPipeline rel({"A"}, {{"x"}});
    Layout layout;
    layout.pipeline = "Rel";
    // Field B names a pipeline of its own, so a map without "Outro" can't satisfy the layout even
    // though Rel is bound.
    layout.bands.push_back(MakeBand(BandKind::Detail, "Detalhe", 5, {Data("A", 0, 40), Data("B", 50, 40, "", "Outro")}));

    // A previous print with the same name stays as it was.
    std::filesystem::path target = dir / "rel.pdf";
    { std::ofstream(target) << "anterior"; }

    // Unbound pipeline.
    EXPECT_THROW(RenderPdf(layout, {{"Rel", &rel}}, {}, report_test::Options(), target), RenderError);
    // A hook that throws ends the render the same way.
    MemoryPipeline outro({"B"}, {{"y"}});
    Hooks hooks;
    // Both pipelines are bound this time, so the render gets as far as asking dbtB for its text.
    // The hook's own exception must reach the caller.
    hooks.OnGetText("dbtB", [](std::string&) { throw std::runtime_error("falhou"); });
    EXPECT_THROW(RenderPdf(layout, {{"Rel", &rel}, {"Outro", &outro}}, hooks, report_test::Options(), target),
                 std::runtime_error);
    // A partial or temporary file from either failed render would be listed here too.
    EXPECT_EQ(dir.Files(), std::vector<std::string>{"rel.pdf"});
    std::ifstream in(target);
    std::string content((std::istreambuf_iterator<char>(in)), {});
    // The name alone would not tell an untouched file from a half-written one, so the content is
    // compared as well.
    EXPECT_EQ(content, "anterior");
    // A folder that does not exist.
    EXPECT_THROW(RenderPdf(layout, {{"Rel", &rel}, {"Outro", &outro}}, {}, report_test::Options(), dir / "nao" / "x.pdf"),
                 RenderError);
    // And the same render succeeds once everything is in place.
    RenderResult ok = RenderPdf(layout, {{"Rel", &rel}, {"Outro", &outro}}, {}, report_test::Options(), target);
    // The target still held "anterior", so a successful print has to replace an existing file.
    EXPECT_EQ(ok.page_count, 1);
    EXPECT_NE(report_test::PdfText(target).find("x"), std::string::npos);
}

TEST(EngineRender, PlainAndComplexTextShareTheBaseline) {
    // Plain Latin texts take a shorter path than texts that need full
    // layout (here a combining accent); both must sit on the same line.
    ScratchDir dir;
    Layout layout;
    // A title band is enough to get a page without any pipeline. Both labels share top, height and
    // font size, so a difference in position can only come from how the text is laid out.
    layout.bands.push_back(MakeBand(BandKind::Title, "Titulo", 8,
                                    {Text(ComponentKind::Label, "lblSimples", 0, 1, 60, "Simples Ação"),
                                     Text(ComponentKind::Label, "lblComposto", 80, 1, 60, "Composto e\u0301")}));
    RenderPdf(layout, {}, {}, report_test::Options(), dir / "linha.pdf");
    // The start values are further apart than the tolerance of 0.3, so if neither word is found
    // the comparison fails instead of passing on equal defaults.
    double simples = -1, composto = -2;
    for (const auto& w : report_test::PdfWords(dir / "linha.pdf")) {
        if (w.text == "Simples")
            simples = w.y_max;
        if (w.text == "Composto")
            composto = w.y_max;
    }
    EXPECT_NEAR(simples, composto, 0.3);
    EXPECT_NE(report_test::PdfText(dir / "linha.pdf").find("Simples Ação"), std::string::npos);
}

namespace {

//! A report of inspection notes: page header, one row per note with a
//! stretching memo, a summary and "Folha n/m" in the page footer.
Layout NotesLayout() {
    Layout layout;
    layout.pipeline = "Rel";
    layout.bands.push_back(MakeBand(BandKind::PageHeader, "Cabecalho", 10,
                                    {Text(ComponentKind::Label, "lblTitulo", 0, 2, 120, "Observações da vistoria")}));
    // The memo runs from 20 to 170, to the right of COD, so a short note is read back on the same
    // line as its code, as in "1 primeira".
    Component memo = Data("OBS", 20, 150);
    memo.kind = ComponentKind::DBMemo;
    memo.stretch = true;
    layout.bands.push_back(MakeBand(BandKind::Detail, "Detalhe", 5, {Data("COD", 0, 15), memo}));
    layout.bands.push_back(MakeBand(BandKind::Summary, "Sumario", 6,
                                    {Text(ComponentKind::Label, "lblFim", 0, 0.5, 60, "Fim das observações")}));
    layout.bands.push_back(Footer());
    return layout;
}

//! `count` numbered lines, then one paragraph of `words` numbered words that wraps.
std::string LongNote(int count, int words) {
    std::string text;
    char buf[64];
    for (int i = 1; i <= count; ++i) {
        // Three digits keep the lines distinct for a plain search: "Linha 1" would also be found
        // in "Linha 10", but "Linha 001" isn't part of "Linha 010". The newline ends the last line
        // too, so the paragraph of words starts on a line of its own.
        std::snprintf(buf, sizeof buf, "Linha %03d da observação\n", i);
        text += buf;
    }
    for (int i = 1; i <= words; ++i)
        text += "termo" + std::to_string(i) + (i < words ? " " : "");
    return text;
}

}  // namespace

TEST(EngineRender, MemoTallerThanPagesGoesOnOverThem) {
    ScratchDir dir;
    // The long note stands between two short ones, which shows that the rows before and after it
    // keep their place.
    MemoryPipeline rel({"COD", "OBS"}, {{Value(1), "primeira"}, {Value(2), LongNote(150, 400)}, {Value(3), "última"}});
    Report report(NotesLayout());
    report.BindPipeline("Rel", rel);
    RenderResult r = report.RenderPdf(dir / "obs.pdf", report_test::Options());
    std::vector<std::string> pages = report_test::PdfPages(dir / "obs.pdf");
    ASSERT_GE(r.page_count, 3);
    // The loops below use both counts, pages for the text and page_count for the positions, so
    // they have to agree.
    ASSERT_EQ(pages.size(), static_cast<size_t>(r.page_count));

    // Every line and every word of the note prints once, in order, and what
    // follows the note comes after its last word.
    std::string all = Squeeze(report_test::PdfText(dir / "obs.pdf"));
    size_t at = all.find("1 primeira");
    ASSERT_NE(at, std::string::npos) << all;
    char buf[64];
    for (int i = 1; i <= 150; ++i) {
        std::snprintf(buf, sizeof buf, "Linha %03d da observação", i);
        size_t found = all.find(buf, at);
        ASSERT_NE(found, std::string::npos) << "missing or out of order: " << buf;
        EXPECT_EQ(all.find(buf, found + 1), std::string::npos) << "printed twice: " << buf;
        at = found;
    }
    std::vector<report_test::Word> words = report_test::PdfWords(dir / "obs.pdf");
    // expected moves on only when the very next word turns up, so ending at 401 means termo1 to
    // termo400 were met in order. Whole words are compared because termo1 is also the start of
    // termo10.
    int expected = 1;
    for (const auto& w : words)
        if (w.text.starts_with("termo") && w.text == "termo" + std::to_string(expected))
            ++expected;
    EXPECT_EQ(expected, 401);
    // A word printed twice wouldn't disturb the sequence above, so the total is counted too: 400
    // words in order and 400 in all leave no room for repeats.
    EXPECT_EQ(std::count_if(words.begin(), words.end(), [](const auto& w) { return w.text.starts_with("termo"); }), 400);
    EXPECT_LT(at, all.find("3 última"));
    EXPECT_LT(all.find("3 última"), all.find("Fim das observações"));

    // Each page has its header and its own page number; no text of the body
    // reaches the footer or falls off the sheet.
    for (size_t i = 0; i < pages.size(); ++i) {
        std::string p = Squeeze(pages[i]);
        SCOPED_TRACE("page " + std::to_string(i + 1) + "\n" + p);
        // The header's position must be that of the first visible character. A page with no text
        // would give npos on both sides, and the page number check that follows catches it.
        EXPECT_EQ(p.find("Observações da vistoria"), p.find_first_not_of(" \n"));
        EXPECT_NE(p.find("Folha " + std::to_string(i + 1) + "/" + std::to_string(pages.size())), std::string::npos);
    }
    for (int page = 1; page <= r.page_count; ++page) {
        double lowest = 0, footer = 1e9;
        for (const auto& w : words) {
            if (w.page != page)
                continue;
            // Only "Folha" sets the footer position; its "n/m" part is kept out of the body by the
            // slash test below.
            if (w.text.starts_with("Folha"))
                footer = w.y_min;
            else if (w.text.find('/') == std::string::npos)
                lowest = std::max(lowest, w.y_max);
        }
        EXPECT_LT(lowest, footer) << "page " << page;
    }
}

TEST(EngineRender, BandKeptTogetherMovesWholeWhenAnEmptyPageHoldsIt) {
    struct Case {
        bool keep_together;
        int lines;       //!< of the second note, after a first one that fills most of page 1
        int first_page;  //!< where the second note begins
    };
    // The first two cases differ only in the flag: the same 30 lines start on page 1 without it,
    // so the move to page 2 in the second comes from the flag alone.
    const Case cases[] = {
        {false, 30, 1},   // goes on over the page
        {true, 30, 2},    // fits an empty page: moves whole
        {true, 100, 1},   // taller than a page: goes on over it all the same
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("keep " + std::to_string(c.keep_together) + ", " + std::to_string(c.lines) + " lines");
        ScratchDir dir;
        std::string second;
        for (int i = 1; i <= c.lines; ++i)
            second += "Bloco" + std::to_string(i) + "\n";
        MemoryPipeline rel({"COD", "OBS"}, {{Value(1), LongNote(50, 0)}, {Value(2), second}});
        Layout layout = NotesLayout();
        // The flag is set on the band inside the layout, before the Report is built from it.
        layout.FindBand(BandKind::Detail)->keep_together = c.keep_together;
        Report report(layout);
        report.BindPipeline("Rel", rel);
        report.RenderPdf(dir / "obs.pdf", report_test::Options());
        // next is the number of the block looked for. A match moves it on and notes the page, so
        // last_page ends as the page of the last block found in order, and next reaching lines + 1
        // shows that none was lost.
        int first_page = 0, next = 1, last_page = 0;
        for (const auto& w : report_test::PdfWords(dir / "obs.pdf")) {
            if (w.text == "Bloco" + std::to_string(next)) {
                // The old value is compared, so this is true for Bloco1 alone.
                if (next++ == 1)
                    first_page = w.page;
                last_page = w.page;
            }
        }
        EXPECT_EQ(next, c.lines + 1);
        EXPECT_EQ(first_page, c.first_page);
        // Beginning on page 2 isn't enough for a band kept together; it has to end there as well.
        // The 100-line note can't, so it is left out.
        if (c.keep_together && c.first_page == 2) {
            EXPECT_EQ(last_page, 2);
        }
    }
}
