/*
 * Turns a layout and its data into a plan of pages with positioned items. Build opens the first
 * page, then runs the title, the detail rows with their groups, and the summary. BuildBand makes a
 * band's items relative to the band's top; Place then finds room for them, starting pages or
 * splitting the band, and Emit moves them to their position on the page. Texts that depend on the
 * page count or on later rows become deferred entries. The position, page limits and accumulators
 * are shared state, so a page break inside Place also prints footers and headers.
 */
#include "framework/report/page_builder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "framework/report/text_engine.h"

namespace fw::report {

namespace {

using fw::data::Value;
using fw::data::ValueType;

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

//! Same type and value; what a group break compares.
bool SameValue(const Value& a, const Value& b) {
    if (a.Type() != b.Type())
        return false;
    switch (a.Type()) {
        case ValueType::Null: return true;
        case ValueType::Integer: return a.Get<int64_t>() == b.Get<int64_t>();
        case ValueType::Decimal: {
            const auto& x = a.Get<fw::data::Decimal>();
            const auto& y = b.Get<fw::data::Decimal>();
            return x.units == y.units && x.scale == y.scale;
        }
        case ValueType::Float: return a.Get<double>() == b.Get<double>();
        case ValueType::Text: return a.Get<std::string>() == b.Get<std::string>();
        case ValueType::Date: return a.Get<fw::data::Date>() == b.Get<fw::data::Date>();
        case ValueType::Time: return a.Get<fw::data::Time>() == b.Get<fw::data::Time>();
        case ValueType::Timestamp: return a.Get<fw::data::Timestamp>() == b.Get<fw::data::Timestamp>();
        case ValueType::Boolean: return a.Get<bool>() == b.Get<bool>();
        case ValueType::Bytes: return a.Get<fw::data::Bytes>() == b.Get<fw::data::Bytes>();
    }
    return false;
}

// Fits 64 bits up to n = 18; zero or a negative n gives 1.
int64_t Pow10(int n) {
    int64_t p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

void Shift(PlanItem& item, double dy) {
    std::visit(
        [dy](auto& it) {
            using T = std::decay_t<decltype(it)>;
            if constexpr (std::is_same_v<T, LineItem>) {
                it.y1 += dy;
                it.y2 += dy;
            } else {
                it.y += dy;
            }
        },
        item);
}

// Takes the band's own components only: the totals inside a sub-report's bands are collected by
// RunSubReport. The pointers refer into the layout, which must stay unchanged and in place while
// the builder works.
void CollectCalcs(const Band& band, std::vector<const Component*>& out) {
    for (const Component& c : band.components)
        if (c.kind == ComponentKind::DBCalc)
            out.push_back(&c);
}

void CollectCalcs(const std::vector<Band>& bands, std::vector<const Component*>& out) {
    for (const Band& b : bands)
        CollectCalcs(b, out);
}

const Band* FindKind(const std::vector<Band>& bands, BandKind kind) {
    for (const Band& b : bands)
        if (b.kind == kind)
            return &b;
    return nullptr;
}

}  // namespace

void RowSnapshot::Take(const Pipeline& source) {
    if (m_names.empty())
        m_names = source.FieldNames();
    m_values.clear();
    m_values.reserve(m_names.size());
    for (const std::string& name : m_names)
        m_values.push_back(source.FieldValue(name));
}

Value RowSnapshot::FieldValue(std::string_view name) const {
    for (size_t i = 0; i < m_names.size(); ++i)
        if (EqualsIgnoreCase(m_names[i], name))
            return m_values[i];
    return {};
}

PageBuilder::PageBuilder(const Layout& layout, const PipelineMap& pipelines, const Hooks& hooks,
                         const RenderOptions& options, TextEngine& text)
    : m_layout(layout), m_pipelines(pipelines), m_hooks(hooks), m_options(options), m_text(text) {}

Pipeline* PageBuilder::Lookup(std::string_view name) {
    auto it = m_pipelines.find(name);
    if (it == m_pipelines.end() || !it->second)
        throw RenderError(RenderError::Kind::UnboundPipeline, std::string(name),
                          "pipeline \"" + std::string(name) + "\" is not bound to the report");
    return it->second;
}

// An empty pipeline name means the pipeline of the scope, which may be null in a report without a
// main one. While group footers are placed the main pipeline already stands on the next row, so
// its readers get the snapshot of the previous row instead.
Pipeline* PageBuilder::PipelineFor(const Component& c, const Scope& scope) {
    Pipeline* p = c.pipeline.empty() ? scope.pipeline : Lookup(c.pipeline);
    if (m_use_snapshot && p && p == m_main.pipeline)
        return &m_snapshot;
    return p;
}

int PageBuilder::FontIndex(const Font& font) {
    for (size_t i = m_plan.fonts.size(); i-- > 0;)
        if (m_plan.fonts[i] == font)
            return static_cast<int>(i);
    m_plan.fonts.push_back(font);
    return static_cast<int>(m_plan.fonts.size() - 1);
}

// Pictures are stored once per distinct content, so a coat of arms printed on 50 pages takes one
// entry in the plan.
int PageBuilder::ImageIndex(std::string bytes) {
    auto it = m_images.find(bytes);
    if (it != m_images.end())
        return it->second;
    int index = static_cast<int>(m_plan.images.size());
    m_plan.images.push_back(bytes);
    m_images.emplace(std::move(bytes), index);
    return index;
}

// Points the component at a fresh accumulator and leaves the old one in m_acc. Deferred texts hold
// slot numbers, so a total of a group that has ended must keep its slot. With a single total,
// reset by a group: Build makes slot 0, the first group slot 1, the second slot 2, and a
// look-ahead text in the first group's header still resolves to slot 1.
int PageBuilder::NewSlot(const Component& calc) {
    Accumulator acc;
    acc.kind = calc.calc;
    m_acc.push_back(acc);
    int slot = static_cast<int>(m_acc.size() - 1);
    m_slot[&calc] = slot;
    return slot;
}

void PageBuilder::ResetSlots(std::string_view group_name) {
    for (const Component* c : m_main.calcs)
        if (c->reset_group == group_name)
            NewSlot(*c);
}

// Adds the current row to every total of the scope, so it must run once per row, after the group
// resets and before the row's bands are built; a running total then includes the row it prints on.
void PageBuilder::Accumulate(const Scope& scope) {
    for (const Component* c : scope.calcs) {
        Accumulator& acc = m_acc[static_cast<size_t>(m_slot[c])];
        if (c->field.empty()) {
            // A count without a field counts the records.
            ++acc.count;
            continue;
        }
        Pipeline* p = PipelineFor(*c, scope);
        Value v = p ? p->FieldValue(c->field) : Value{};
        if (v.IsNull())
            continue;
        ++acc.count;
        if (acc.kind == CalcKind::Count)
            continue;
        int64_t units = 0;
        int scale = 0;
        bool exact = true;
        double real = 0;
        switch (v.Type()) {
            case ValueType::Integer: units = v.Get<int64_t>(); break;
            case ValueType::Decimal:
                units = v.Get<fw::data::Decimal>().units;
                scale = v.Get<fw::data::Decimal>().scale;
                break;
            case ValueType::Float:
                exact = false;
                real = v.Get<double>();
                break;
            case ValueType::Boolean: units = v.Get<bool>() ? 1 : 0; break;
            default:
                --acc.count;  // texts and dates do not add up
                continue;
        }
        // real uses the value's own scale, so it must be computed before units are brought to the
        // accumulator's scale: an integer 5 meeting scale 2 becomes 500 units but stays 5.0 here.
        if (exact)
            real = static_cast<double>(units) / static_cast<double>(Pow10(scale));
        if (acc.exact && exact) {
            // Bring both to the larger scale, staying exact.
            if (scale > acc.scale) {
                // Held 15 at scale 1 (1.5) plus 225 at scale 2 (2.25): 15 becomes 150 at scale 2,
                // and the sum is 375, or 3.75.
                acc.units *= Pow10(scale - acc.scale);
                acc.scale = scale;
            } else if (scale < acc.scale) {
                units *= Pow10(acc.scale - scale);
            }
        } else if (acc.exact) {
            // The first float turns the accumulator to floating point for good; what was collected
            // exactly so far is carried over.
            acc.real = static_cast<double>(acc.units) / static_cast<double>(Pow10(acc.scale));
            acc.exact = false;
        }
        double current = acc.exact ? static_cast<double>(acc.units) / static_cast<double>(Pow10(acc.scale)) : acc.real;
        switch (acc.kind) {
            case CalcKind::Sum:
            case CalcKind::Average:
                if (acc.exact)
                    acc.units += units;
                else
                    acc.real += real;
                break;
            case CalcKind::Min:
            case CalcKind::Max: {
                bool better = !acc.has_value || (acc.kind == CalcKind::Min ? real < current : real > current);
                if (better) {
                    if (acc.exact)
                        acc.units = units;
                    else
                        acc.real = real;
                }
                break;
            }
            case CalcKind::Count: break;
        }
        acc.has_value = true;
    }
}

// With no values a sum is 0, while an average, minimum or maximum is null, which also keeps the
// average from dividing by zero. An average comes out as a float; an exact sum, minimum or maximum
// keeps its scale.
Value PageBuilder::Result(const Accumulator& acc) {
    if (acc.kind == CalcKind::Count)
        return Value(acc.count);
    if (!acc.has_value)
        return acc.kind == CalcKind::Sum ? Value(int64_t{0}) : Value{};
    if (acc.kind == CalcKind::Average) {
        double sum = acc.exact ? static_cast<double>(acc.units) / static_cast<double>(Pow10(acc.scale)) : acc.real;
        return Value(sum / static_cast<double>(acc.count));
    }
    if (!acc.exact)
        return Value(acc.real);
    if (acc.scale == 0)
        return Value(acc.units);
    return Value(fw::data::Decimal{acc.units, acc.scale});
}

// The y position is relative to the top of the band; Emit adds the page position later. A deferred
// text (index 0 or more) is not known yet, so it keeps its design height, and its hook is stored
// with the deferred entry instead of being called here.
void PageBuilder::AddText(const Component& c, std::string text, bool wrap, BandOut& out, int deferred) {
    TextItem t;
    t.x = m_left + MmToPt(c.left);
    t.y = MmToPt(c.top);
    t.w = MmToPt(c.width);
    t.h = MmToPt(c.height);
    t.font = FontIndex(c.font);
    t.align = c.align;
    t.wrap = wrap;
    t.stretch = wrap && c.stretch && deferred < 0;
    t.deferred = deferred;
    if (deferred < 0) {
        // The hook runs before measuring, since it may change the text and so the height needed.
        if (const TextHook* hook = m_hooks.Text(c.name))
            (*hook)(text);
        if (wrap && c.stretch) {
            double needed = m_text.WrappedHeight(c.font, text, t.w);
            if (needed > t.h) {
                t.h = needed;
                out.height = std::max(out.height, t.y + needed);
            }
        }
    }
    t.text = std::move(text);
    out.items.emplace_back(std::move(t));
}

void PageBuilder::BuildComponent(const Component& c, const Scope& scope, BandOut& out) {
    const FormatSettings& fs = m_options.formats;
    switch (c.kind) {
        case ComponentKind::Label:
            AddText(c, c.text, c.word_wrap, out);
            break;
        case ComponentKind::Memo:
            AddText(c, c.text, true, out);
            break;
        case ComponentKind::DBText:
        case ComponentKind::DBMemo: {
            Pipeline* p = PipelineFor(c, scope);
            std::string text = p ? FormatValue(p->FieldValue(c.field), c.display_format, fs) : std::string();
            AddText(c, std::move(text), c.kind == ComponentKind::DBMemo || c.word_wrap, out);
            break;
        }
        // A calc hook supplies the value; without one, or when it leaves null, the component's own
        // text prints.
        case ComponentKind::Variable: {
            Value v;
            if (const CalcHook* hook = m_hooks.Calc(c.name))
                (*hook)(v);
            AddText(c, v.IsNull() ? c.text : FormatValue(v, c.display_format, fs), c.word_wrap, out);
            break;
        }
        case ComponentKind::SystemVariable: {
            DeferredText d;
            d.kind = DeferredText::Kind::SystemVariable;
            d.text_template = c.text.empty() ? "{page}" : c.text;
            d.display_format = c.display_format;
            d.hook = m_hooks.Text(c.name);
            m_plan.deferred.push_back(std::move(d));
            AddText(c, {}, c.word_wrap, out, static_cast<int>(m_plan.deferred.size() - 1));
            break;
        }
        case ComponentKind::DBCalc: {
            auto it = m_slot.find(&c);
            int slot = it == m_slot.end() ? NewSlot(c) : it->second;
            // A look-ahead total shows the final value of its slot, including rows not yet read;
            // the other kind prints what has been accumulated up to now.
            if (c.look_ahead) {
                DeferredText d;
                d.kind = DeferredText::Kind::Total;
                d.display_format = c.display_format;
                d.slot = slot;
                d.hook = m_hooks.Text(c.name);
                m_plan.deferred.push_back(std::move(d));
                AddText(c, {}, c.word_wrap, out, static_cast<int>(m_plan.deferred.size() - 1));
            } else {
                AddText(c, FormatValue(Result(m_acc[static_cast<size_t>(slot)]), c.display_format, fs), c.word_wrap, out);
            }
            break;
        }
        case ComponentKind::Image:
        case ComponentKind::DBImage: {
            std::string bytes;
            if (c.kind == ComponentKind::Image) {
                bytes = c.picture;
            } else if (Pipeline* p = PipelineFor(c, scope)) {
                Value v = p->FieldValue(c.field);
                if (v.Type() == ValueType::Bytes)
                    bytes.assign(v.Get<fw::data::Bytes>().begin(), v.Get<fw::data::Bytes>().end());
                else if (v.Type() == ValueType::Text)
                    bytes = v.Get<std::string>();
            }
            if (const PictureHook* hook = m_hooks.Picture(c.name))
                (*hook)(bytes);
            // An item is placed only when there is picture data; a value that is neither bytes nor
            // text leaves it empty unless the hook fills it.
            if (bytes.empty())
                break;
            ImageItem im;
            im.x = m_left + MmToPt(c.left);
            im.y = MmToPt(c.top);
            im.w = MmToPt(c.width);
            im.h = MmToPt(c.height);
            im.image = ImageIndex(std::move(bytes));
            im.stretch = c.picture_stretch;
            im.keep_aspect = c.keep_aspect;
            im.center = c.center;
            out.items.emplace_back(im);
            break;
        }
        case ComponentKind::Line: {
            LineItem l;
            l.x1 = m_left + MmToPt(c.left);
            l.y1 = MmToPt(c.top);
            l.x2 = c.vertical ? l.x1 : l.x1 + MmToPt(c.width);
            l.y2 = c.vertical ? l.y1 + MmToPt(c.height) : l.y1;
            l.width = c.pen_width;
            l.style = c.line_style;
            l.color = c.pen_color;
            out.items.emplace_back(l);
            break;
        }
        case ComponentKind::Shape: {
            RectItem r;
            r.x = m_left + MmToPt(c.left);
            r.y = MmToPt(c.top);
            r.w = MmToPt(c.width);
            r.h = MmToPt(c.height);
            r.width = c.pen_width;
            r.color = c.pen_color;
            r.filled = c.fill_color.has_value();
            r.fill = c.fill_color.value_or(0);
            out.items.emplace_back(r);
            break;
        }
        // Only noted here: its bands start below this band, at a position known once Place has
        // printed it.
        case ComponentKind::SubReport:
            out.subreports.push_back(&c);
            break;
    }
}

// A band that is invisible, or whose hook returns false, comes back with printed false and no
// items. The design height is kept beside the growing height so that Place can tell whether a text
// stretched the band.
PageBuilder::BandOut PageBuilder::BuildBand(const Band& band, const Scope& scope) {
    BandOut out;
    if (!band.visible)
        return out;
    if (const BandHook* hook = m_hooks.Band(band.name); hook && !(*hook)())
        return out;
    out.printed = true;
    out.height = MmToPt(band.height);
    out.design_height = out.height;
    out.keep_together = band.keep_together;
    for (const Component& c : band.components)
        if (c.visible)
            BuildComponent(c, scope, out);
    return out;
}

void PageBuilder::Emit(BandOut& out) {
    for (PlanItem& item : out.items) {
        Shift(item, m_y);
        m_plan.pages.back().items.push_back(std::move(item));
    }
    m_y += out.height;
}

// Prints a band at m_y, starting pages as needed. With m_y 600, m_bottom 700 and the body starting
// at 100, a band designed 20 high and stretched to 250 is over by 150: kept together, it fits the
// 600 of an empty page and moves there; otherwise Split is offered the first 100 and the remainder
// goes round the loop on the next page.
void PageBuilder::Place(BandOut out) {
    if (!out.printed)
        return;
    constexpr double kSlack = 0.01;
    while (m_y + out.height > m_bottom + kSlack) {
        double room = m_bottom - m_y;
        if (!m_fresh) {
            // A band whose texts did not stretch it, or whose fixed part does
            // not fit, or that is kept together and fits an empty page,
            // moves whole to the next page.
            bool stretched = out.height > out.design_height + kSlack;
            bool fits_empty = out.height <= m_bottom - m_body_top + kSlack;
            if (!stretched || out.design_height > room + kSlack || (out.keep_together && fits_empty)) {
                NewPage();
                continue;
            }
        }
        BandOut rest;
        if (!Split(out, room, rest)) {
            // Nothing of it prints even on an empty page: print it here,
            // cut, rather than breaking forever.
            if (m_fresh)
                break;
            NewPage();
            continue;
        }
        Emit(out);
        m_fresh = false;
        NewPage();
        out = std::move(rest);
    }
    Emit(out);
    m_fresh = false;
    // Sub-reports follow the complete band, and their bands come back through Place, so they break
    // pages and nest like the rest.
    for (const Component* sub : out.subreports)
        RunSubReport(*sub);
}

// Divides the band at a cut at most room below its top: out keeps what lies above, rest gets what
// lies below, measured from its own top. Only stretched texts may be cut through, and then between
// lines.
bool PageBuilder::Split(BandOut& out, double room, BandOut& rest) {
    constexpr double kSlack = 0.01;
    auto top = [](const PlanItem& item) {
        return std::visit(
            [](const auto& it) {
                if constexpr (std::is_same_v<std::decay_t<decltype(it)>, LineItem>)
                    return std::min(it.y1, it.y2);
                else
                    return it.y;
            },
            item);
    };
    auto bottom = [](const PlanItem& item) {
        return std::visit(
            [](const auto& it) {
                if constexpr (std::is_same_v<std::decay_t<decltype(it)>, LineItem>)
                    return std::max(it.y1, it.y2);
                else
                    return it.y + it.h;
            },
            item);
    };
    auto splits = [](const PlanItem& item) {
        const auto* t = std::get_if<TextItem>(&item);
        return t && t->stretch;
    };
    // Move the cut up above whatever cannot be split and would be crossed.
    double cut = room;
    // Repeats because moving the cut can make it cross an item already passed. With room 100, a
    // label from 70 to 90 and then a picture from 80 to 120: the first pass moves the cut to 80,
    // the second finds the label crossed and moves it to 70, the third changes nothing.
    for (bool moved = true; moved;) {
        moved = false;
        for (const PlanItem& item : out.items) {
            if (!splits(item) && top(item) < cut - kSlack && bottom(item) > cut + kSlack) {
                cut = top(item);
                moved = true;
            }
        }
    }
    std::vector<PlanItem> here;
    rest = BandOut();
    rest.printed = true;
    rest.design_height = std::max(0.0, out.design_height - cut);
    rest.height = rest.design_height;
    auto go_on = [&](PlanItem item, double dy) {
        Shift(item, dy);
        rest.height = std::max(rest.height, bottom(item));
        rest.items.push_back(std::move(item));
    };
    for (PlanItem& item : out.items) {
        if (bottom(item) <= cut + kSlack) {
            here.push_back(std::move(item));
            continue;
        }
        if (!splits(item) || top(item) >= cut - kSlack) {
            // Keeps the distance from the cut: with the cut at 70 an item at 95 goes to 25. Taking
            // the smaller of the two stops an item just above the cut, within the slack, from
            // getting a negative top.
            go_on(std::move(item), -std::min(cut, top(item)));
            continue;
        }
        // A text crossing the cut: its whole lines above the cut print here.
        TextItem& t = std::get<TextItem>(item);
        std::vector<TextEngine::Line> lines = m_text.WrappedLines(m_plan.fonts[static_cast<size_t>(t.font)], t.text, t.w);
        size_t fit = 0;
        while (fit < lines.size() && t.y + lines[fit].bottom <= cut + kSlack)
            ++fit;
        if (fit == lines.size()) {
            t.h = cut - t.y;
            here.push_back(std::move(item));
            continue;
        }
        if (fit == 0) {
            go_on(std::move(item), -t.y);
            continue;
        }
        // Order matters: the copy and its height are taken before t is cut short. Ten lines of 10
        // from the band's top with the cut at 45: four lines fit, t.h becomes 40 and next.h is at
        // least 100 - 40 = 60.
        TextItem next = t;
        next.y = 0;
        next.text = t.text.substr(lines[fit].start);
        next.h = std::max(t.h - lines[fit - 1].bottom,
                          m_text.WrappedHeight(m_plan.fonts[static_cast<size_t>(t.font)], next.text, t.w));
        t.text.resize(lines[fit].start);
        while (!t.text.empty() && (t.text.back() == '\n' || t.text.back() == '\r'))
            t.text.pop_back();
        t.h = lines[fit - 1].bottom;
        here.push_back(std::move(item));
        go_on(std::move(next), 0);
    }
    if (here.empty())
        return false;
    out.items = std::move(here);
    out.height = cut;
    // Sub-reports travel with the last piece so that they start only after the whole band.
    rest.subreports = std::move(out.subreports);
    out.subreports.clear();
    return true;
}

// Closes the current page with its footer and opens the next. Headers go through Emit, not Place,
// because Place could call NewPage again. m_bottom leaves room for the footer, and m_body_top
// marks where the body begins below all headers, which Place uses to measure an empty page.
void PageBuilder::NewPage() {
    if (!m_plan.pages.empty())
        FinishPage();
    m_plan.pages.emplace_back();
    const PageSetup& ps = m_layout.page;
    m_y = MmToPt(ps.margin_top);
    m_bottom = m_plan.page_height - MmToPt(ps.margin_bottom) - m_footer_height;
    if (m_page_header) {
        BandOut out = BuildBand(*m_page_header, m_main);
        Emit(out);
    }
    for (size_t g = 0; g < m_group_open.size(); ++g) {
        if (m_group_open[g] && m_layout.groups[g].reprint_header) {
            BandOut out = BuildBand(m_layout.groups[g].header, m_main);
            Emit(out);
        }
    }
    m_body_top = m_y;
    m_fresh = true;
}

// The footer sits at a fixed place below m_bottom, so m_y is moved there for Emit and put back
// afterwards.
void PageBuilder::FinishPage() {
    if (!m_page_footer)
        return;
    BandOut out = BuildBand(*m_page_footer, m_main);
    double saved = m_y;
    m_y = m_plan.page_height - MmToPt(m_layout.page.margin_bottom) - m_footer_height;
    Emit(out);
    m_y = saved;
}

void PageBuilder::StartGroup(size_t g) {
    const Group& group = m_layout.groups[g];
    if (group.new_page && !m_fresh)
        NewPage();
    // The totals are reset before the header is built, so that a total in the header belongs to
    // the new group.
    ResetSlots(group.name);
    BandOut out = BuildBand(group.header, m_main);
    // Keep a group header with its first detail row.
    double detail = m_detail ? MmToPt(m_detail->height) : 0;
    // With m_y 650, a header of 30, a detail of 30 and m_bottom 700, the pair would end at 710, so
    // the header waits for the next page. The detail counts with its design height, not its
    // stretched one.
    if (out.printed && m_y + out.height + detail > m_bottom + 0.01 && !m_fresh)
        NewPage();
    Place(std::move(out));
    // Set only after placing: were the group open already, a page break inside Place could print
    // its header twice.
    m_group_open[g] = true;
}

void PageBuilder::RunDetail() {
    Pipeline* main = m_main.pipeline;
    if (!main) {
        // A report without a main pipeline prints its detail once.
        Accumulate(m_main);
        if (m_detail)
            Place(BuildBand(*m_detail, m_main));
        return;
    }
    const size_t group_count = m_layout.groups.size();
    auto keys = [&] {
        std::vector<Value> k;
        for (const Group& g : m_layout.groups)
            k.push_back(main->FieldValue(g.field));
        return k;
    };
    std::vector<Value> current = keys();
    size_t open_from = 0;  // groups from this one inward start before the next row
    while (!main->Eof()) {
        for (size_t g = open_from; g < group_count; ++g)
            StartGroup(g);
        Accumulate(m_main);
        if (m_detail)
            Place(BuildBand(*m_detail, m_main));
        // Must be taken before Next, which moves the pipeline off the row the footers need.
        if (group_count)
            m_snapshot.Take(*main);
        main->Next();
        if (!group_count)
            continue;
        std::vector<Value> next = main->Eof() ? std::vector<Value>() : keys();
        size_t changed = group_count;
        if (main->Eof()) {
            changed = 0;
        } else {
            // The outermost changed key decides: with three groups, numbered from 0, and a change
            // in group 1, footers 2 and 1 print, then headers 1 and 2, even when the key of group
            // 2 is the same.
            for (size_t g = 0; g < group_count; ++g) {
                if (!SameValue(current[g], next[g])) {
                    changed = g;
                    break;
                }
            }
        }
        // Footers print with the row that ended their group.
        m_use_snapshot = true;
        for (size_t g = group_count; g-- > changed;) {
            Place(BuildBand(m_layout.groups[g].footer, m_main));
            // Closed after its footer, so a page break caused by the footer still repeats this
            // group's header when the group asks for that.
            m_group_open[g] = false;
        }
        m_use_snapshot = false;
        open_from = changed;
        current = std::move(next);
    }
}

void PageBuilder::RunSubReport(const Component& sub) {
    if (sub.pipeline.empty())
        throw RenderError(RenderError::Kind::SubReportWithoutPipeline, sub.name,
                          "sub-report \"" + sub.name + "\" has no pipeline");
    Scope scope;
    scope.pipeline = Lookup(sub.pipeline);
    CollectCalcs(sub.bands, scope.calcs);
    for (const Component* c : scope.calcs)
        NewSlot(*c);
    const Band* title = FindKind(sub.bands, BandKind::Title);
    if (!title)
        title = FindKind(sub.bands, BandKind::PageHeader);
    const Band* detail = FindKind(sub.bands, BandKind::Detail);
    const Band* summary = FindKind(sub.bands, BandKind::Summary);
    Pipeline* p = scope.pipeline;
    // Each run starts from the first row with fresh totals, so the sub-report prints in full for
    // each band that contains it. Without rows nothing prints, not even the title.
    p->First();
    if (p->Eof())
        return;
    if (title)
        Place(BuildBand(*title, scope));
    while (!p->Eof()) {
        Accumulate(scope);
        if (detail)
            Place(BuildBand(*detail, scope));
        p->Next();
    }
    if (summary)
        Place(BuildBand(*summary, scope));
}

// Can be called once: the plan is moved out and the accumulators are not cleared.
RenderPlan PageBuilder::Build() {
    const PageSetup& ps = m_layout.page;
    m_plan.page_width = MmToPt(ps.PageWidth());
    m_plan.page_height = MmToPt(ps.PageHeight());
    m_left = MmToPt(ps.margin_left);
    m_detail = m_layout.FindBand(BandKind::Detail);
    m_page_header = m_layout.FindBand(BandKind::PageHeader);
    m_page_footer = m_layout.FindBand(BandKind::PageFooter);
    m_footer_height = m_page_footer && m_page_footer->visible ? MmToPt(m_page_footer->height) : 0;
    m_group_open.assign(m_layout.groups.size(), false);

    CollectCalcs(m_layout.bands, m_main.calcs);
    for (const Group& g : m_layout.groups) {
        CollectCalcs(g.header, m_main.calcs);
        CollectCalcs(g.footer, m_main.calcs);
    }
    for (const Component* c : m_main.calcs)
        NewSlot(*c);

    if (!m_layout.pipeline.empty()) {
        m_main.pipeline = Lookup(m_layout.pipeline);
        m_main.pipeline->First();
        if (m_main.pipeline->Eof()) {
            // No data: a blank page, not a message.
            m_plan.pages.emplace_back();
            return std::move(m_plan);
        }
    }
    NewPage();
    if (const Band* title = m_layout.FindBand(BandKind::Title))
        Place(BuildBand(*title, m_main));
    RunDetail();
    if (const Band* summary = m_layout.FindBand(BandKind::Summary))
        Place(BuildBand(*summary, m_main));
    FinishPage();

    // Entry i is the final value of slot i, which is how deferred totals find theirs; this must
    // wait until all rows are accumulated.
    m_plan.totals.reserve(m_acc.size());
    for (const Accumulator& acc : m_acc)
        m_plan.totals.push_back(Result(acc));
    return std::move(m_plan);
}

}  // namespace fw::report
