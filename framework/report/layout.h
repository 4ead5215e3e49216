#pragma once
// The design of a banded report: page setup, bands and the printable
// components inside them. Plain value types; lengths are millimetres from the
// top-left corner of the band (or of the page's printable area for pages).
// Code hooks are not part of a layout: they are bound by component name when
// the report is rendered (see hooks.h).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fw::report {

enum class PaperKind { Letter, A4, Custom };
enum class Orientation { Portrait, Landscape };

struct PageSetup {
    PaperKind paper = PaperKind::Letter;
    Orientation orientation = Orientation::Portrait;
    double width = 215.9;          //!< used only for Custom paper (portrait width)
    double height = 279.4;         //!< used only for Custom paper (portrait height)
    double margin_top = 6.35;
    double margin_bottom = 6.35;
    double margin_left = 6.35;
    double margin_right = 6.35;

    bool operator==(const PageSetup&) const = default;
    //! Sheet size in millimetres as printed, orientation applied.
    double PageWidth() const;
    double PageHeight() const;
    //! Width between the left and right margins.
    double PrintableWidth() const { return PageWidth() - margin_left - margin_right; }
};

enum class BandKind { Title, PageHeader, GroupHeader, Detail, GroupFooter, Summary, PageFooter };

enum class ComponentKind {
    Label,           //!< fixed text
    DBText,          //!< one field of a pipeline, with a display format
    Memo,            //!< fixed multi-line text that can stretch
    DBMemo,          //!< a text field printed as a stretching memo
    Image,           //!< picture held in the layout
    DBImage,         //!< picture read from a field
    Line,
    Shape,           //!< rectangle
    SystemVariable,  //!< print date/time, page number and page count
    DBCalc,          //!< count or sum of a field per group or per report
    Variable,        //!< value given by a code hook when printed
    SubReport,       //!< its own bands over its own pipeline, printed below its band
};

enum class TextAlign { Left, Center, Right };
enum class LineStyle { Solid, Dotted, Dashed };
enum class CalcKind { Count, Sum, Min, Max, Average };

struct Font {
    std::string name = "Arial";
    double size = 10;              //!< points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    uint32_t color = 0x000000;     //!< 0xRRGGBB
    bool operator==(const Font&) const = default;
};

struct Band;

struct Component {
    ComponentKind kind = ComponentKind::Label;
    std::string name;              //!< what code hooks bind to; unique within a layout
    double left = 0, top = 0, width = 20, height = 5;
    bool visible = true;

    // Text
    std::string text;              //!< label/memo text; for a system variable the template
    Font font;
    TextAlign align = TextAlign::Left;
    bool word_wrap = false;        //!< memos always wrap
    bool stretch = false;          //!< grows with its text (memo, data memo)

    // Data
    std::string pipeline;          //!< user name of the pipeline; empty means the band's own
    std::string field;
    std::string display_format;

    // Pictures (Image holds its bytes, DBImage reads them from its field)
    std::string picture;           //!< PNG or JPEG bytes
    bool picture_stretch = false;  //!< scaled to the box instead of its natural size
    bool keep_aspect = true;       //!< when stretched, keeps the picture's proportions
    bool center = false;           //!< centred in the box

    // Lines and rectangles
    bool vertical = false;         //!< a line runs along the box's left edge, else its top edge
    LineStyle line_style = LineStyle::Solid;
    double pen_width = 0.5;        //!< points
    uint32_t pen_color = 0x000000;
    std::optional<uint32_t> fill_color;

    // Calculations
    CalcKind calc = CalcKind::Count;
    std::string reset_group;       //!< group whose break restarts it; empty: the whole (sub-)report
    bool look_ahead = false;       //!< prints the final value wherever it stands

    // Sub-report: its bands (title, detail, summary) over `pipeline`
    std::vector<Band> bands;

    bool operator==(const Component&) const;
};

struct Band {
    BandKind kind = BandKind::Detail;
    std::string name;              //!< what a visibility hook binds to
    double height = 5;
    bool visible = true;
    //! Moves whole to the next page rather than going on over it, when it
    //! fits on an empty page.
    bool keep_together = false;
    std::vector<Component> components;
    bool operator==(const Band&) const = default;
};

struct Group {
    std::string name;
    std::string field;             //!< field of the main pipeline whose change breaks the group
    bool new_page = false;         //!< each group starts a new page
    bool reprint_header = false;   //!< header repeated at the top of a continuation page
    Band header{BandKind::GroupHeader};
    Band footer{BandKind::GroupFooter};
    bool operator==(const Group&) const = default;
};

struct Layout {
    std::string name;
    std::string pipeline;          //!< main pipeline walked by the detail band
    std::string device_type = "Screen";
    PageSetup page;
    std::vector<Band> bands;       //!< title, page header, detail, summary, page footer (any subset)
    std::vector<Group> groups;     //!< outermost first
    bool operator==(const Layout&) const = default;

    const Band* FindBand(BandKind kind) const;
    Band* FindBand(BandKind kind);
    //! The band of that kind, added when missing. Adding may move the other
    //! bands: references to them taken before do not survive it.
    Band& AddBand(BandKind kind, std::string name, double height);
    //! Every component, sub-report contents included, in band order.
    std::vector<const Component*> AllComponents() const;
    //! Every band name, group and sub-report bands included.
    std::vector<std::string_view> AllBandNames() const;
};

//! Lays a design out for the paper it prints on: horizontal positions and
//! widths scale with the printable width (a Letter design on A4 narrows its
//! columns), then whatever still passes the right margin is narrowed to it.
//! Texts keep their size; the renderer wraps or cuts them in their boxes.
void FitToPaper(Layout& layout, PaperKind paper);

const char* ToString(PaperKind v);
const char* ToString(Orientation v);
const char* ToString(BandKind v);
const char* ToString(ComponentKind v);
const char* ToString(TextAlign v);
const char* ToString(LineStyle v);
const char* ToString(CalcKind v);

//! Millimetres to PDF points.
constexpr double MmToPt(double mm) { return mm * 72.0 / 25.4; }

}  // namespace fw::report
