#include "framework/report/text_engine.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>

#include <cairo.h>
#include <hb.h>
#include <pango/pangocairo.h>

#include "framework/report/pdf_writer.h"

namespace fw::report {

//! A one-line text shaped once: its glyphs from the pen at the baseline
//! (pango units), each with the bytes of the text it begins (text extraction).
struct TextEngine::Shaped {
    std::vector<PdfGlyph> glyphs;
    uint32_t bytes = 0;     //!< of the text
    int width = 0;          //!< pango units, so the words of a text add up exactly
    bool runnable = false;  //!< every glyph real: may join a run; else drawn by pango
};

struct TextEngine::Entry {
    Font font;
    PangoLayout* layout = nullptr;
    // One-line texts of plain Latin script skip the layout: shaped directly
    // with the font and analysis the layout found for a sample text.
    PangoItem* item = nullptr;          //!< analysis (font, script, language) for the direct path
    PangoGlyphString* glyphs = nullptr;  //!< reused for every direct text
    double baseline = 0;                 //!< from the box's top, points
    hb_face_t* face = nullptr;           //!< the item's font file, owned by pango
    double size = 0;                     //!< the item's font size, points
    double underline_position = 0, underline_thickness = 0;  //!< points, above the baseline
    // Words shaped in this print (with the spaces after them): words repeat
    // down a listing. A text is cut into words only before a letter the
    // font does not kern against the space, so the pieces add up to the
    // shaping of the whole text.
    std::unordered_map<std::string, Shaped> words;
    std::unordered_map<uint32_t, bool> splits_before;
    // The run waiting to be drawn: glyphs at their page positions and their text.
    std::vector<PdfGlyph> run_glyphs;
    std::string run_text;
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

double SizeOf(PangoFont* font) {
    PangoFontDescription* desc = pango_font_describe_with_absolute_size(font);
    double size = static_cast<double>(pango_font_description_get_size(desc)) / PANGO_SCALE;
    pango_font_description_free(desc);
    return size;
}

hb_face_t* FaceOf(PangoFont* font) {
    hb_font_t* hb = pango_font_get_hb_font(font);
    return hb ? hb_font_get_face(hb) : nullptr;
}

}  // namespace

TextEngine::TextEngine(PdfWriter& out) : m_out(out) {
    m_context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    // As on a vector surface: outlines unhinted, metrics unrounded, user unit the point.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(m_context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(m_context, FALSE);
}

TextEngine::~TextEngine() {
    m_layouts.clear();
    g_object_unref(m_context);
}

void TextEngine::Flush() {
    for (Entry* e : m_pending) {
        m_out.ShowGlyphs(e->face, e->size, e->font.color, e->run_glyphs, e->run_text);
        e->run_glyphs.clear();
        e->run_text.clear();
    }
    m_pending.clear();
}

void TextEngine::ShowGlyphString(PangoFont* font, const PangoGlyphString* glyphs, std::string_view text, double x,
                                 double y, uint32_t color) {
    if (!font || !glyphs || glyphs->num_glyphs <= 0)
        return;
    // Each cluster's bytes run to the next cluster's start, in either direction.
    std::vector<int> starts(glyphs->log_clusters, glyphs->log_clusters + glyphs->num_glyphs);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    std::vector<PdfGlyph> out;
    out.reserve(static_cast<size_t>(glyphs->num_glyphs));
    int pen = 0;
    for (int i = 0; i < glyphs->num_glyphs; ++i) {
        const PangoGlyphInfo& g = glyphs->glyphs[i];
        const int cluster = glyphs->log_clusters[i];
        if (g.glyph != PANGO_GLYPH_EMPTY) {
            PdfGlyph pg;
            pg.index = (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG) ? 0 : g.glyph;  // a missing character shows the font's box
            pg.x = x + static_cast<double>(pen + g.geometry.x_offset) / PANGO_SCALE;
            pg.y = y + static_cast<double>(g.geometry.y_offset) / PANGO_SCALE;
            if (i == 0 || glyphs->log_clusters[i - 1] != cluster) {
                auto next = std::upper_bound(starts.begin(), starts.end(), cluster);
                int end = next == starts.end() ? static_cast<int>(text.size()) : *next;
                if (cluster >= 0 && end <= static_cast<int>(text.size()) && end > cluster) {
                    pg.text_begin = static_cast<uint32_t>(cluster);
                    pg.text_len = static_cast<uint32_t>(end - cluster);
                }
            }
            out.push_back(pg);
        }
        pen += g.geometry.width;
    }
    m_out.ShowGlyphs(FaceOf(font), SizeOf(font), color, out, text);
}

void TextEngine::ShowLayout(Entry& e, double x, double y) {
    PangoLayout* layout = e.layout;
    const char* text = pango_layout_get_text(layout);
    const size_t text_size = std::strlen(text);
    PangoLayoutIter* it = pango_layout_get_iter(layout);
    do {
        PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
        if (!run)
            continue;
        PangoRectangle logical;
        pango_layout_iter_get_run_extents(it, nullptr, &logical);
        double rx = x + static_cast<double>(logical.x) / PANGO_SCALE;
        double baseline = y + static_cast<double>(pango_layout_iter_get_baseline(it)) / PANGO_SCALE;
        const PangoItem* item = run->item;
        std::string_view item_text;
        if (item->offset >= 0 && item->length >= 0 && static_cast<size_t>(item->offset + item->length) <= text_size)
            item_text = std::string_view(text + item->offset, static_cast<size_t>(item->length));
        ShowGlyphString(item->analysis.font, run->glyphs, item_text, rx, baseline, e.font.color);
        if (e.font.underline) {
            double width = static_cast<double>(pango_glyph_string_get_width(run->glyphs)) / PANGO_SCALE;
            m_out.Rect(rx, baseline - e.underline_position, width, e.underline_thickness, 0, 0, true, e.font.color);
        }
    } while (pango_layout_iter_next_run(it));
    pango_layout_iter_free(it);
}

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
    entry->layout = pango_layout_new(m_context);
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
        entry->face = FaceOf(entry->item->analysis.font);
        entry->size = SizeOf(entry->item->analysis.font);
        if (!entry->face) {
            pango_item_free(entry->item);
            entry->item = nullptr;
        }
    }
    if (font.underline) {
        if (line && line->runs) {
            auto* run = static_cast<PangoGlyphItem*>(line->runs->data);
            PangoFontMetrics* metrics = pango_font_get_metrics(run->item->analysis.font, nullptr);
            entry->underline_position = static_cast<double>(pango_font_metrics_get_underline_position(metrics)) / PANGO_SCALE;
            entry->underline_thickness = static_cast<double>(pango_font_metrics_get_underline_thickness(metrics)) / PANGO_SCALE;
            pango_font_metrics_unref(metrics);
        }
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
    if (!wrap && m_last->item && IsPlainLatin(text) && DrawDirect(*m_last, text, x, y, w, h, align))
        return;
    Entry& e = *m_last;
    Flush();  // what was drawn before stays beneath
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
        ShowLayout(e, x, y);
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
        ShowLayout(e, x, y);
        pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_NONE);
        pango_layout_set_width(layout, -1);
        return;
    }
    double dx = align == TextAlign::Right ? w - tw : align == TextAlign::Center ? (w - tw) / 2 : 0;
    ShowLayout(e, x + dx, y);
}

}  // namespace fw::report

namespace fw::report {

TextEngine::Shaped TextEngine::ShapeNow(Entry& e, std::string_view text) {
    PangoItem* item = e.item;
    item->offset = 0;
    item->length = static_cast<int>(text.size());
    item->num_chars = static_cast<int>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
    pango_shape_with_flags(text.data(), item->length, text.data(), item->length, &item->analysis, e.glyphs,
                           PANGO_SHAPE_NONE);
    Shaped out;
    out.runnable = true;
    const int n = e.glyphs->num_glyphs;
    out.glyphs.reserve(static_cast<size_t>(n));
    int pen = 0;
    int cluster_start = 0;  // byte where the last cluster begins
    PdfGlyph* cluster_first = nullptr;
    for (int i = 0; i < n; ++i) {
        const PangoGlyphInfo& g = e.glyphs->glyphs[i];
        if (g.glyph == PANGO_GLYPH_EMPTY || (g.glyph & PANGO_GLYPH_UNKNOWN_FLAG))
            out.runnable = false;
        PdfGlyph pg;
        pg.index = g.glyph;
        pg.x = static_cast<double>(pen + g.geometry.x_offset);
        pg.y = static_cast<double>(g.geometry.y_offset);
        out.glyphs.push_back(pg);
        pen += g.geometry.width;
        // Glyphs of one cluster share the byte where it starts; left to right here.
        const int start = e.glyphs->log_clusters[i];
        if (i > 0 && start == cluster_start)
            continue;
        if (i == 0 ? start != 0 : start < cluster_start)
            out.runnable = false;
        if (i > 0)
            cluster_first->text_len = static_cast<uint32_t>(start - cluster_start);
        cluster_first = &out.glyphs.back();
        cluster_first->text_begin = static_cast<uint32_t>(start);
        cluster_start = start;
    }
    out.width = pen;
    out.bytes = static_cast<uint32_t>(text.size());
    if (n == 0)
        out.runnable = false;
    else
        cluster_first->text_len = static_cast<uint32_t>(static_cast<int>(text.size()) - cluster_start);
    return out;
}

const TextEngine::Shaped& TextEngine::ShapeWord(Entry& e, std::string_view word) {
    auto found = e.words.find(std::string(word));
    if (found != e.words.end())
        return found->second;
    return e.words.emplace(std::string(word), ShapeNow(e, word)).first->second;
}

bool TextEngine::SplitsBefore(Entry& e, uint32_t ch) {
    auto found = e.splits_before.find(ch);
    if (found != e.splits_before.end())
        return found->second;
    char pair[8] = " ";
    int len = g_unichar_to_utf8(ch, pair + 1);
    Shaped space = ShapeNow(e, std::string_view(pair, 1));
    Shaped alone = ShapeNow(e, std::string_view(pair + 1, static_cast<size_t>(len)));
    Shaped both = ShapeNow(e, std::string_view(pair, static_cast<size_t>(len) + 1));
    // The pair shapes as its two halves side by side: nothing between them to keep.
    bool same = both.glyphs.size() == 2 && space.glyphs.size() == 1 && alone.glyphs.size() == 1 &&
                both.glyphs[0].index == space.glyphs[0].index && both.glyphs[1].index == alone.glyphs[0].index &&
                both.glyphs[0].x == space.glyphs[0].x && both.glyphs[0].y == space.glyphs[0].y &&
                both.glyphs[1].x == space.width + alone.glyphs[0].x && both.glyphs[1].y == alone.glyphs[0].y &&
                both.width == space.width + alone.width;
    e.splits_before.emplace(ch, same);
    return same;
}

bool TextEngine::DrawDirect(Entry& e, std::string_view text, double x, double y, double w, double h,
                            TextAlign align) {
    (void)h;
    if (e.words.size() >= 8192)
        e.words.clear();  // a bound for very long prints; the common words come back at once
    m_words.clear();
    int width = 0;
    bool runnable = true;
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == 0 || text[i - 1] != ' ' || text[i] == ' ')
            continue;
        if (!SplitsBefore(e, g_utf8_get_char(text.data() + i)))
            continue;
        const Shaped& word = ShapeWord(e, text.substr(start, i - start));
        m_words.push_back(&word);
        width += word.width;
        runnable = runnable && word.runnable;
        start = i;
    }
    const Shaped& last = ShapeWord(e, text.substr(start));
    m_words.push_back(&last);
    width += last.width;
    runnable = runnable && last.runnable;

    double tw = static_cast<double>(width) / PANGO_SCALE;
    if (tw > w + 0.01)
        return false;  // cut by the layout path
    double dx = align == TextAlign::Right ? w - tw : align == TextAlign::Center ? (w - tw) / 2 : 0;
    double ox = x + dx, oy = y + e.baseline;
    if (!runnable) {
        // What a run cannot hold (missing or invisible glyphs) goes as pango shapes it.
        Flush();
        PangoItem* item = e.item;
        item->offset = 0;
        item->length = static_cast<int>(text.size());
        item->num_chars = static_cast<int>(g_utf8_strlen(text.data(), static_cast<gssize>(text.size())));
        pango_shape_with_flags(text.data(), item->length, text.data(), item->length, &item->analysis, e.glyphs,
                               PANGO_SHAPE_NONE);
        ShowGlyphString(item->analysis.font, e.glyphs, text, ox, oy, e.font.color);
        return true;
    }
    if (e.run_glyphs.empty())
        m_pending.push_back(&e);
    int pen = 0;
    // Kept with its text, so the PDF keeps what was written and text extraction finds it.
    uint32_t text_at = static_cast<uint32_t>(e.run_text.size());
    for (const Shaped* word : m_words) {
        for (PdfGlyph g : word->glyphs) {
            g.x = ox + (pen + g.x) / PANGO_SCALE;
            g.y = oy + g.y / PANGO_SCALE;
            g.text_begin += text_at;
            e.run_glyphs.push_back(g);
        }
        text_at += word->bytes;
        pen += word->width;
    }
    e.run_text.append(text);
    return true;
}

}  // namespace fw::report
