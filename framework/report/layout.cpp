/*
 * Computes sheet sizes, walks, extends and refits the band tree of a Layout, and gives the design
 * enums their text names. The tree alternates: bands hold components, and a sub-report component
 * holds bands again, so the walks recurse through both levels. Group headers and footers live
 * outside the main band list, so the whole-layout methods visit them in a separate pass. Pointers
 * and string views handed out point into the Layout and go stale once its bands, groups or
 * components are moved or destroyed.
 */
#include "framework/report/layout.h"

#include <algorithm>

#include <utility>

namespace fw::report {

namespace {

// Declared ahead because the two overloads call each other: a band's sub-report leads back to a
// list of bands.
void CollectComponents(const std::vector<Band>& bands, std::vector<const Component*>& out);

// Lists a sub-report before the components inside it. Bands held by a component of another kind
// are not entered.
void CollectComponents(const Band& band, std::vector<const Component*>& out) {
    for (const Component& c : band.components) {
        out.push_back(&c);
        if (c.kind == ComponentKind::SubReport)
            CollectComponents(c.bands, out);
    }
}

void CollectComponents(const std::vector<Band>& bands, std::vector<const Component*>& out) {
    for (const Band& band : bands)
        CollectComponents(band, out);
}

void CollectBandNames(const std::vector<Band>& bands, std::vector<std::string_view>& out) {
    for (const Band& band : bands) {
        out.push_back(band.name);
        for (const Component& c : band.components)
            if (c.kind == ComponentKind::SubReport)
                CollectBandNames(c.bands, out);
    }
}

}  // namespace

// Takes the portrait size and swaps the sides for landscape: landscape Letter is 279.4 wide and
// 215.9 high.
double PageSetup::PageWidth() const {
    double w = paper == PaperKind::A4 ? 210.0 : paper == PaperKind::Letter ? 215.9 : width;
    double h = paper == PaperKind::A4 ? 297.0 : paper == PaperKind::Letter ? 279.4 : height;
    return orientation == Orientation::Portrait ? w : h;
}

double PageSetup::PageHeight() const {
    double w = paper == PaperKind::A4 ? 210.0 : paper == PaperKind::Letter ? 215.9 : width;
    double h = paper == PaperKind::A4 ? 297.0 : paper == PaperKind::Letter ? 279.4 : height;
    return orientation == Orientation::Portrait ? h : w;
}

// Defaulted here and not in the struct because comparing the bands needs Band complete with its
// own operator==, and Band is defined after Component.
bool Component::operator==(const Component&) const = default;

namespace {

// Only horizontal measures change; tops and heights stay. Letter to A4 with default margins scales
// by 197.3 / 203.2, about 0.971, so left 100 and width 50 become about 97.1 and 48.5.
void FitBand(Band& band, double scale, double width) {
    for (Component& c : band.components) {
        c.left *= scale;
        c.width *= scale;
        if (c.left > width) c.left = width;
        // Comes after the upper clamp so that a negative printable width still leaves the
        // component at 0.
        if (c.left < 0) c.left = 0;
        // With a printable width of 197.3, a box at 190 that is 20 wide is cut to 7.3; one pushed
        // back to the right edge ends with width 0.
        if (c.left + c.width > width) c.width = std::max(0.0, width - c.left);
        // Nested bands are measured against the page's printable width, not against the box of the
        // sub-report that holds them.
        for (Band& sub : c.bands) FitBand(sub, scale, width);
    }
}

}  // namespace

void FitToPaper(Layout& layout, PaperKind paper) {
    // Must be read before the paper is changed, since the scale is the ratio of the two widths.
    const double before = layout.page.PrintableWidth();
    layout.page.paper = paper;
    const double after = layout.page.PrintableWidth();
    // If either width is not positive the ratio means nothing, so positions are only clamped, not
    // scaled.
    const double scale = before > 0 && after > 0 ? after / before : 1.0;
    for (Band& b : layout.bands) FitBand(b, scale, after);
    for (Group& g : layout.groups) {
        FitBand(g.header, scale, after);
        FitBand(g.footer, scale, after);
    }
}

const Band* Layout::FindBand(BandKind kind) const {
    for (const Band& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

Band* Layout::FindBand(BandKind kind) {
    for (Band& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

// When a band of that kind exists it is returned as it is, and the given name and height are
// ignored.
Band& Layout::AddBand(BandKind kind, std::string band_name, double band_height) {
    if (Band* b = FindBand(kind))
        return *b;
    Band& b = bands.emplace_back();
    b.kind = kind;
    b.name = std::move(band_name);
    b.height = band_height;
    return b;
}

std::vector<const Component*> Layout::AllComponents() const {
    std::vector<const Component*> out;
    CollectComponents(bands, out);
    for (const Group& g : groups) {
        CollectComponents(g.header, out);
        CollectComponents(g.footer, out);
    }
    return out;
}

// Names are not filtered: empty ones and duplicates stay in the list.
std::vector<std::string_view> Layout::AllBandNames() const {
    std::vector<std::string_view> out;
    CollectBandNames(bands, out);
    for (const Group& g : groups) {
        out.push_back(g.header.name);
        out.push_back(g.footer.name);
        // The group bands' own names are already in the list, so only their sub-reports are left
        // to walk.
        for (const Band* b : {&g.header, &g.footer})
            for (const Component& c : b->components)
                if (c.kind == ComponentKind::SubReport)
                    CollectBandNames(c.bands, out);
    }
    return out;
}

// These names are also the spellings stored in layout files and matched on reading, so changing
// one makes files that hold the old spelling fail to load.
const char* ToString(PaperKind v) {
    switch (v) {
        case PaperKind::Letter: return "Letter";
        case PaperKind::A4: return "A4";
        case PaperKind::Custom: return "Custom";
    }
    return "";
}

const char* ToString(Orientation v) {
    return v == Orientation::Landscape ? "landscape" : "portrait";
}

const char* ToString(BandKind v) {
    switch (v) {
        case BandKind::Title: return "title";
        case BandKind::PageHeader: return "pageHeader";
        case BandKind::GroupHeader: return "groupHeader";
        case BandKind::Detail: return "detail";
        case BandKind::GroupFooter: return "groupFooter";
        case BandKind::Summary: return "summary";
        case BandKind::PageFooter: return "pageFooter";
    }
    return "";
}

const char* ToString(ComponentKind v) {
    switch (v) {
        case ComponentKind::Label: return "label";
        case ComponentKind::DBText: return "dbText";
        case ComponentKind::Memo: return "memo";
        case ComponentKind::DBMemo: return "dbMemo";
        case ComponentKind::Image: return "image";
        case ComponentKind::DBImage: return "dbImage";
        case ComponentKind::Line: return "line";
        case ComponentKind::Shape: return "shape";
        case ComponentKind::SystemVariable: return "systemVariable";
        case ComponentKind::DBCalc: return "dbCalc";
        case ComponentKind::Variable: return "variable";
        case ComponentKind::SubReport: return "subReport";
    }
    return "";
}

const char* ToString(TextAlign v) {
    switch (v) {
        case TextAlign::Left: return "left";
        case TextAlign::Center: return "center";
        case TextAlign::Right: return "right";
    }
    return "";
}

const char* ToString(LineStyle v) {
    switch (v) {
        case LineStyle::Solid: return "solid";
        case LineStyle::Dotted: return "dotted";
        case LineStyle::Dashed: return "dashed";
    }
    return "";
}

const char* ToString(CalcKind v) {
    switch (v) {
        case CalcKind::Count: return "count";
        case CalcKind::Sum: return "sum";
        case CalcKind::Min: return "min";
        case CalcKind::Max: return "max";
        case CalcKind::Average: return "average";
    }
    return "";
}

}  // namespace fw::report
