#pragma once
// What the first rendering pass produces and the second draws: pages of
// positioned items (points, page origin top-left). Texts that depend on what
// is only known at the end (page count, totals printed ahead) stay deferred
// until the second pass.

#include <string>
#include <variant>
#include <vector>

#include "framework/data/value.h"
#include "framework/report/hooks.h"
#include "framework/report/layout.h"

namespace fw::report {

struct TextItem {
    double x = 0, y = 0, w = 0, h = 0;
    int font = 0;                  //!< index into RenderPlan::fonts
    TextAlign align = TextAlign::Left;
    bool wrap = false;
    bool stretch = false;          //!< grows with its text; may go on over the next page
    std::string text;
    int deferred = -1;             //!< index into RenderPlan::deferred, or -1
};

struct LineItem {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    double width = 0.5;
    LineStyle style = LineStyle::Solid;
    uint32_t color = 0;
};

struct RectItem {
    double x = 0, y = 0, w = 0, h = 0;
    double width = 0.5;
    uint32_t color = 0;
    bool filled = false;
    uint32_t fill = 0;
};

struct ImageItem {
    double x = 0, y = 0, w = 0, h = 0;
    int image = 0;                 //!< index into RenderPlan::images
    bool stretch = false, keep_aspect = true, center = false;
};

using PlanItem = std::variant<TextItem, LineItem, RectItem, ImageItem>;

struct PlanPage {
    std::vector<PlanItem> items;
};

//! A text completed in the second pass.
struct DeferredText {
    enum class Kind { SystemVariable, Total } kind = Kind::SystemVariable;
    std::string text_template;     //!< system variable: "{page}", "Página {page} de {pages}", ...
    std::string display_format;
    int slot = -1;                 //!< total: index into RenderPlan::totals
    const TextHook* hook = nullptr;
};

struct RenderPlan {
    double page_width = 0, page_height = 0;  //!< points
    std::vector<Font> fonts;
    std::vector<std::string> images;          //!< distinct picture bytes
    std::vector<PlanPage> pages;
    std::vector<DeferredText> deferred;
    std::vector<fw::data::Value> totals;      //!< final value of each calculation slot
};

}  // namespace fw::report
