#include "framework/report/text_engine.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

#include <cairo.h>
#include <pango/pangocairo.h>

namespace fw::report {

struct TextEngine::Entry {
    Font font;
    PangoLayout* layout = nullptr;
    // One-line texts of plain Latin script skip the layout: shaped directly
    // with the font and analysis the layout found for a sample text.
    PangoItem* item = nullptr;          //!< analysis (font, script, language) for the direct path
    PangoGlyphString* glyphs = nullptr;  //!< reused for every direct text
    double baseline = 0;                 //!< from the box's top, points
    ~Entry() {
        if (glyphs)
            pango_glyph_string_free(glyphs);
        if (item)
            pango_item_free(item);
        if (layout)
            g_object_unref(layout);
    }
};

namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& ch : out)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

//! True when the text can be shaped as one Latin run: letters of Latin-1 and
//! Latin Extended, common punctuation, no controls and no combining marks.
bool IsPlainLatin(std::string_view text) {
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        unsigned c = *p;
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7F)
                return false;
            ++p;
            continue;
        }
        unsigned cp;
        int n;
        if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            n = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            n = 2;
        } else {
            return false;
        }
        if (end - p <= n)
            return false;
        for (int i = 1; i <= n; ++i) {
            if ((p[i] & 0xC0) != 0x80)
                return false;
            cp = cp << 6 | (p[i] & 0x3F);
        }
        p += n + 1;
        bool latin = cp >= 0xA0 && cp <= 0x24F;
        bool punctuation = (cp >= 0x2010 && cp <= 0x2027) || cp == 0x20AC || cp == 0x2122;
        if (!latin && !punctuation)
            return false;
    }
    return true;
}

void SetColor(cairo_t* cr, uint32_t rgb) {
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0);
}

}  // namespace

TextEngine::TextEngine(cairo_t* cr) : m_cr(cr) {}

TextEngine::~TextEngine() = default;

const char* TextEngine::FamilyFor(std::string_view design_name) {
    // Metric-compatible stand-ins, so designed widths still hold.
    static constexpr std::array<std::pair<const char*, const char*>, 9> kMap = {{
        {"arial", "Liberation Sans"}, {"helvetica", "Liberation Sans"}, {"ms sans serif", "Liberation Sans"},
        {"tahoma", "Liberation Sans"}, {"verdana", "Liberation Sans"}, {"segoe ui", "Liberation Sans"},
        {"times new roman", "Liberation Serif"}, {"times", "Liberation Serif"}, {"courier new", "Liberation Mono"},
    }};
    std::string name = Lower(design_name);
    for (const auto& [from, to] : kMap)
        if (name == from)
            return to;
    if (name.find("mono") != std::string::npos || name.find("courier") != std::string::npos)
        return "Liberation Mono";
    if (name.find("serif") != std::string::npos && name.find("sans") == std::string::npos)
        return "Liberation Serif";
    return "Liberation Sans";
}

PangoLayout* TextEngine::LayoutFor(const Font& font) {
    if (m_last && m_last->font == font)
        return m_last->layout;
    for (const auto& e : m_layouts) {
        if (e->font == font) {
            m_last = e.get();
            return e->layout;
        }
    }
    auto entry = std::make_unique<Entry>();
    entry->font = font;
    entry->layout = pango_cairo_create_layout(m_cr);
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, FamilyFor(font.name));
    // Absolute size in user units: the PDF surface's user unit is the point.
    pango_font_description_set_absolute_size(desc, font.size * PANGO_SCALE);
    pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(desc, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_layout_set_font_description(entry->layout, desc);
    pango_font_description_free(desc);
    // The analysis of a sample Latin text, reused by the direct path.
    static constexpr char kSample[] = "Ag";
    pango_layout_set_text(entry->layout, kSample, 2);
    entry->baseline = static_cast<double>(pango_layout_get_baseline(entry->layout)) / PANGO_SCALE;
    PangoLayoutLine* line = pango_layout_get_line_readonly(entry->layout, 0);
    if (line && line->runs && !line->runs->next && !font.underline) {
        auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
        entry->item = pango_item_copy(run->item);
        entry->glyphs = pango_glyph_string_new();
    }
    if (font.underline) {
        PangoAttrList* attrs = pango_attr_list_new();
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
        pango_layout_set_attributes(entry->layout, attrs);
        pango_attr_list_unref(attrs);
    }
    m_last = entry.get();
    m_layouts.push_back(std::move(entry));
    return m_last->layout;
}

double TextEngine::WrappedHeight(const Font& font, std::string_view text, double width) {
    PangoLayout* layout = LayoutFor(font);
    pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    int w = 0, h = 0;
    pango_layout_get_size(layout, &w, &h);
    return static_cast<double>(h) / PANGO_SCALE;
}

std::vector<TextEngine::Line> TextEngine::WrappedLines(const Font& font, std::string_view text, double width) {
    WrappedHeight(font, text, width);
    PangoLayout* layout = m_last->layout;
    std::vector<Line> lines;
    lines.reserve(static_cast<size_t>(pango_layout_get_line_count(layout)));
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(it, nullptr, &logical);
        Line line;
        line.start = static_cast<size_t>(pango_layout_iter_get_index(it));
        line.bottom = static_cast<double>(logical.y + logical.height) / PANGO_SCALE;
        lines.push_back(line);
    } while (pango_layout_iter_next_line(it));
    pango_layout_iter_free(it);
    return lines;
}

void TextEngine::Draw(const Font& font, std::string_view text, double x, double y, double w, double h, TextAlign align,
                      bool wrap) {
    if (text.empty())
        return;
    PangoLayout* layout = LayoutFor(font);
    SetColor(m_cr, font.color);
    if (!wrap && m_last->item && IsPlainLatin(text) && DrawDirect(*m_last, text, x, y, w, h, align))
        return;
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    if (wrap) {
        pango_layout_set_width(layout, static_cast<int>(w * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        pango_layout_set_alignment(layout, align == TextAlign::Center  ? PANGO_ALIGN_CENTER
                                           : align == TextAlign::Right ? PANGO_ALIGN_RIGHT
                                                                       : PANGO_ALIGN_LEFT);
        int lw = 0, lh = 0;
        pango_layout_get_size(layout, &lw, &lh);
        // Lines below the box are left out, not hidden: the last one that
        // fits ends in an ellipsis and nothing is written past the box.
        bool cut = lh / double(PANGO_SCALE) > h + 0.5;
        if (cut) {
            pango_layout_set_height(layout, static_cast<int>(std::max(h, 1.0) * PANGO_SCALE));
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        }
        cairo_move_to(m_cr, x, y);
        pango_cairo_show_layout(m_cr, layout);
        if (cut) {
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
            pango_layout_set_height(layout, -1);
        }
        return;
    }
    pango_layout_set_width(layout, -1);
    pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
    int lw = 0, lh = 0;
    pango_layout_get_size(layout, &lw, &lh);
    double tw = static_cast<double>(lw) / PANGO_SCALE;
    // One line never passes its box: a longer text is cut to the box and
    // ends in an ellipsis, so nothing is written beyond its column.
    if (tw > w + 0.01) {
        pango_layout_set_width(layout, static_cast<int>(std::max(w, 1.0) * PANGO_SCALE));
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        cairo_move_to(m_cr, x, y);
        pango_cairo_show_layout(m_cr, layout);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
        pango_layout_set_width(layout, -1);
        return;
    }
    double dx = align == TextAlign::Right ? w - tw : align == TextAlign::Center ? (w - tw) / 2 : 0;
    cairo_move_to(m_cr, x + dx, y);
    pango_cairo_show_layout(m_cr, layout);
}

}  // namespace fw::report

namespace fw::report {

bool TextEngine::DrawDirect(const Entry& e, std::string_view text, double x, double y, double w, double h,
                            TextAlign align) {
    (void)h;
    PangoItem* item = e.item;
    item->offset = 0;
    item->length = static_cast<int>(text.size());
    item->num_chars = static_cast<int>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
    pango_shape_with_flags(text.data(), item->length, text.data(), item->length, &item->analysis, e.glyphs,
                           PANGO_SHAPE_NONE);
    double tw = static_cast<double>(pango_glyph_string_get_width(e.glyphs)) / PANGO_SCALE;
    if (tw > w + 0.01)
        return false;  // cut by the layout path
    double dx = align == TextAlign::Right ? w - tw : align == TextAlign::Center ? (w - tw) / 2 : 0;
    PangoGlyphItem glyph_item{};
    glyph_item.item = item;
    glyph_item.glyphs = e.glyphs;
    cairo_move_to(m_cr, x + dx, y + e.baseline);
    // With its text, so the PDF keeps what was written and text extraction finds it.
    pango_cairo_show_glyph_item(m_cr, text.data(), &glyph_item);
    return true;
}

}  // namespace fw::report
