/*
 * Builds the ready-made layout of a registry listing in code: four bands of components, placed in
 * millimetres from the left margin and from the top of their band. Small factories fill the common
 * parts of a component, and BuildListingLayout adjusts what is special to each one. A single pass
 * over the columns writes the captions into the page header and the values into the detail band,
 * so both share one left edge and width. No data is read here; fields are only named, to be looked
 * up when the report is rendered.
 */
#include "framework/report/listing_layout.h"

#include <algorithm>

namespace fw::report {

namespace {

constexpr double kMargin = 6.35;
constexpr double kBodyFont = 8;

Font Arial(double size, bool bold = false) {
    Font f;
    f.size = size;
    f.bold = bold;
    return f;
}

Component Text(ComponentKind kind, std::string name, double left, double top, double width, double height, Font font) {
    Component c;
    c.kind = kind;
    c.name = std::move(name);
    c.left = left;
    c.top = top;
    c.width = width;
    c.height = height;
    c.font = std::move(font);
    return c;
}

Component Label(std::string name, std::string text, double left, double top, double width, double height, Font font) {
    Component c = Text(ComponentKind::Label, std::move(name), left, top, width, height, std::move(font));
    c.text = std::move(text);
    return c;
}

Component Field(std::string pipeline, std::string field, double left, double top, double width, double height,
                Font font) {
    // The component name is built from the field before the field itself is moved into the
    // component, so the move has to stay last.
    Component c = Text(ComponentKind::DBText, "dbt" + field, left, top, width, height, std::move(font));
    c.pipeline = std::move(pipeline);
    c.field = std::move(field);
    return c;
}

Component Rule(std::string name, double top, double width, LineStyle style) {
    Component c;
    c.kind = ComponentKind::Line;
    c.name = std::move(name);
    c.top = top;
    c.width = width;
    c.height = 0.5;
    c.line_style = style;
    // The page builder takes pen_width as it is, while positions and sizes are converted from
    // millimetres.
    c.pen_width = style == LineStyle::Dotted ? 0.8 : 0.5;
    return c;
}

}  // namespace

Layout BuildListingLayout(const ListingDesign& design) {
    Layout layout;
    layout.name = design.title;
    layout.pipeline = design.list_pipeline;
    layout.page.paper = design.paper;
    layout.page.orientation = design.orientation;
    layout.page.margin_top = layout.page.margin_bottom = layout.page.margin_left = layout.page.margin_right = kMargin;
    const double width = layout.page.PageWidth() - 2 * kMargin;
    const std::string& cab = design.header_pipeline;

    // Municipality header, title and column titles, on every page.
    // Bands are made apart and added at the end: adding one may move the others.
    Band header{BandKind::PageHeader, "Cabecalho", 39};
    Component brasao;
    brasao.kind = ComponentKind::DBImage;
    brasao.name = "imgBrasao";
    brasao.pipeline = cab;
    brasao.field = "BRASAO";
    brasao.width = brasao.height = 20;
    brasao.picture_stretch = true;
    brasao.keep_aspect = true;
    brasao.center = true;
    header.components.push_back(brasao);
    const double text_left = 24, text_width = width - text_left;
    header.components.push_back(Field(cab, "CLIENTE", text_left, 0, text_width, 7, Arial(16, true)));
    header.components.push_back(Field(cab, "ENDERECO", text_left, 8, text_width, 4, Arial(8, true)));
    header.components.push_back(Field(cab, "MUNICIPIO", text_left, 12, 80, 4, Arial(8, true)));
    header.components.push_back(Field(cab, "ESTADO", text_left + 81, 12, 20, 4, Arial(8, true)));
    header.components.push_back(Label("lblCEP", "CEP:", text_left, 16, 8, 4, Arial(8, true)));
    header.components.push_back(Field(cab, "CEP", text_left + 8, 16, 40, 4, Arial(8, true)));
    Component title = Label("lblTitulo", design.title, 0, 24, width, 6, Arial(11, true));
    title.align = TextAlign::Center;
    header.components.push_back(title);
    header.components.push_back(Rule("lnTitulosTopo", 31, width, LineStyle::Dotted));

    double fixed = 0;
    int shared = 0;
    // A width of 0 marks a column that takes part of the remaining space; the others add up in
    // fixed.
    for (const ListingColumn& col : design.columns) {
        fixed += col.width;
        shared += col.width <= 0;
    }
    const double gap = 2;
    // With 200 mm usable and three columns of 30, 0 and 0, two gaps take 4 and the fixed column
    // 30, which leaves 166, so each shared column gets 83. The test on the size keeps size() - 1
    // from wrapping round when there are no columns.
    double left_over = width - fixed - gap * static_cast<double>(design.columns.size() > 0 ? design.columns.size() - 1 : 0);
    // The floor of 10 keeps a shared column from getting no width, or a negative one, when the
    // fixed ones use up the page.
    double shared_width = shared ? std::max(10.0, left_over / shared) : 0;

    Band detail{BandKind::Detail, "Detalhe", 4.5};
    double x = 0;
    for (const ListingColumn& col : design.columns) {
        double w = col.width > 0 ? col.width : shared_width;
        Component caption = Label("lblCol" + col.field, col.title, x, 33, w, 4.5, Arial(kBodyFont, true));
        caption.align = col.align;
        header.components.push_back(caption);
        // The empty pipeline name makes the value read from the pipeline whose rows are being
        // printed, here the layout's list_pipeline.
        Component value = Field({}, col.field, x, 0.5, w, 4, Arial(kBodyFont));
        value.align = col.align;
        value.display_format = col.display_format;
        detail.components.push_back(value);
        x += w + gap;
    }
    header.components.push_back(Rule("lnTitulosBase", 38, width, LineStyle::Dotted));

    Band footer{BandKind::PageFooter, "Rodape", 8};
    footer.components.push_back(Rule("lnRodape", 1, width, LineStyle::Solid));
    footer.components.push_back(Label("lblSistema", design.maker_line, 0, 2.5, width * 0.4, 4, Arial(7)));
    Component emitido = Text(ComponentKind::SystemVariable, "sysEmitido", width * 0.4, 2.5, width * 0.35, 4, Arial(7));
    emitido.text = "Emitido em {datetime}";
    emitido.display_format = "dd/mm/yyyy hh:nn:ss";
    emitido.align = TextAlign::Center;
    footer.components.push_back(emitido);
    Component pagina = Text(ComponentKind::SystemVariable, "sysPagina", width * 0.75, 2.5, width * 0.25, 4, Arial(7));
    // The placeholders are filled in late, since the number of pages is known only once the last
    // one is laid out.
    pagina.text = "Página {page} de {pages}";
    pagina.align = TextAlign::Right;
    footer.components.push_back(pagina);

    Band summary{BandKind::Summary, "Sumario", 8};
    summary.components.push_back(Rule("lnSumario", 1, width, LineStyle::Dotted));
    summary.components.push_back(Label("lblQuantidade", "Quantidade:", 0, 2.5, 22, 4.5, Arial(kBodyFont, true)));
    Component count = Text(ComponentKind::DBCalc, "calcQuantidade", 23, 2.5, 30, 4.5, Arial(kBodyFont, true));
    count.calc = CalcKind::Count;
    count.pipeline = design.list_pipeline;
    // Rows where the counted field is null are left out of the count: of 10 rows with 2 nulls, 8
    // are counted. With no columns the field stays empty, and an empty field counts every row.
    count.field = !design.count_field.empty() ? design.count_field
                  : design.columns.empty()    ? std::string()
                                            : design.columns.front().field;
    summary.components.push_back(count);

    layout.bands = {std::move(header), std::move(detail), std::move(summary), std::move(footer)};
    return layout;
}

}  // namespace fw::report
