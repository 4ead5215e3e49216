#pragma once
// Text measuring and drawing with pango, into the PDF writer. Layouts are
// kept per font and reused, so printing many short texts does not build a
// layout for each one. One-line texts are shaped a word at a time, each word
// once per print, and drawn in runs: the glyphs of consecutive texts of one
// font go to the writer as one text object.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/report/layout.h"

typedef struct _PangoContext PangoContext;
typedef struct _PangoFont PangoFont;
typedef struct _PangoGlyphString PangoGlyphString;
typedef struct _PangoLayout PangoLayout;

namespace fw::report {

class PdfWriter;

class TextEngine {
public:
    //! Measures for the page builder and draws into `out`, in points.
    explicit TextEngine(PdfWriter& out);
    ~TextEngine();
    TextEngine(const TextEngine&) = delete;
    TextEngine& operator=(const TextEngine&) = delete;

    //! Height in points of `text` set in `width` points, wrapped at words.
    double WrappedHeight(const Font& font, std::string_view text, double width);
    //! The lines of a wrapped text, as WrappedHeight sets them: where each
    //! starts in the text (bytes) and where it ends below the text's top (points).
    struct Line {
        size_t start = 0;
        double bottom = 0;
    };
    std::vector<Line> WrappedLines(const Font& font, std::string_view text, double width);
    //! Draws a text in its box: wrapped, or on one line; what does not fit the
    //! box is cut off (ending in an ellipsis), never drawn outside it.
    void Draw(const Font& font, std::string_view text, double x, double y, double w, double h, TextAlign align, bool wrap);
    //! Draws the texts still held in runs; before any other drawing and at each page's end.
    void Flush();

    //! The installed family that stands in for a design font ("Arial" prints as Liberation Sans).
    static const char* FamilyFor(std::string_view design_name);

private:
    struct Entry;
    struct Shaped;
    PangoLayout* LayoutFor(const Font& font);
    const Shaped& ShapeWord(Entry& e, std::string_view word);
    Shaped ShapeNow(Entry& e, std::string_view text);
    bool SplitsBefore(Entry& e, uint32_t ch);
    //! False, drawing nothing, when the text is wider than its box.
    bool DrawDirect(Entry& e, std::string_view text, double x, double y, double w, double h, TextAlign align);
    //! Draws a laid-out text with its top-left corner at (x, y).
    void ShowLayout(Entry& e, double x, double y);
    //! Draws shaped glyphs from the pen at (x, y); `text` is the item's own.
    void ShowGlyphString(PangoFont* font, const PangoGlyphString* glyphs, std::string_view text, double x, double y,
                         uint32_t color);

    PdfWriter& m_out;
    PangoContext* m_context = nullptr;            //!< owned
    std::vector<std::unique_ptr<Entry>> m_layouts;  //!< one per distinct font
    Entry* m_last = nullptr;                      //!< most recent lookup, the common case
    std::vector<Entry*> m_pending;                //!< fonts with glyphs not yet drawn, in first-use order
    std::vector<const Shaped*> m_words;           //!< the words of the text being drawn
};

}  // namespace fw::report
