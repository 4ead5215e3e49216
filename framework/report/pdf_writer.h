#pragma once
// Writes a PDF of the few things reports draw: glyph runs, lines, rectangles
// and pictures. Fonts go in once per document as TrueType subsets of the
// glyphs used (CID-keyed, so shaped glyphs need no encoding), each with a
// ToUnicode map so text stays selectable and searchable; each picture goes in
// once and every page that shows it points at the same object. Content
// streams are written page by page, so memory does not grow with the report.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/report/layout.h"

typedef struct hb_face_t hb_face_t;

namespace fw::report {

//! A glyph at its page position (points, top-left origin, the pen on the
//! baseline) and the bytes of the text it begins (text_len 0: it begins none).
struct PdfGlyph {
    uint32_t index = 0;
    double x = 0, y = 0;
    uint32_t text_begin = 0, text_len = 0;
};

//! Pixels ready for the file: 8-bit RGB (or grey) rows with an optional
//! alpha plane, a PNG's own compressed rows, or a JPEG stream copied as it is.
struct PdfImage {
    int width = 0, height = 0;
    int components = 3;      //!< 1 grey, 3 RGB, 4 CMYK (JPEG only)
    bool jpeg = false;
    bool png_rows = false;   //!< data: a PNG's compressed rows (zlib, PNG row filters)
    std::string data;
    std::string alpha;       //!< one byte per pixel, empty when opaque
};

class PdfWriter {
public:
    //! Receives the file's bytes in order; false stops the document with an error.
    using Sink = std::function<bool(const char* data, size_t size)>;

    explicit PdfWriter(Sink sink);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    void SetInfo(const std::string& title, const std::string& author);

    void BeginPage(double width, double height);  //!< points
    void EndPage();

    //! Glyphs of one face at one size and colour; `text` is what they were shaped from.
    void ShowGlyphs(hb_face_t* face, double size, uint32_t rgb, const std::vector<PdfGlyph>& glyphs,
                    std::string_view text);
    void Line(double x1, double y1, double x2, double y2, double width, LineStyle style, uint32_t rgb);
    //! Filled and/or stroked (width > 0) rectangle.
    void Rect(double x, double y, double w, double h, double width, uint32_t stroke, bool filled, uint32_t fill);
    //! Writes the picture's object; DrawImage draws it by the number returned.
    int AddImage(const PdfImage& image);
    //! Draws the image over (x, y, w, h), clipped to the box (bx, by, bw, bh).
    void DrawImage(int image, double x, double y, double w, double h, double bx, double by, double bw, double bh);

    //! Fonts, page tree and cross-reference table; false when the sink failed.
    bool Finish();
    int PageCount() const { return static_cast<int>(m_pages.size()); }

private:
    struct Font;
    int NewObject();
    void BeginObject(int id);
    void EndObject();
    void WriteStream(int id, std::string_view dict_entries, std::string_view data, bool compress);
    bool Deflate(std::string_view data, std::string& out);
    void Flush();
    void Emit(std::string_view s) { m_out.append(s); }
    Font& FontFor(hb_face_t* face);
    void WriteFont(Font& font);
    void SetStrokeColor(uint32_t rgb);
    void SetFillColor(uint32_t rgb);
    double Y(double y) const { return m_page_height - y; }
    //! Appends "x y w h" of a rectangle given from its top left corner, for "re".
    void AppendRect(std::string& c, double x, double y, double w, double h) const;

    Sink m_sink;
    bool m_failed = false;
    struct Zlib;
    std::unique_ptr<Zlib> m_zlib;                   //!< made at the first stream, reset for each
    std::string m_packed;                           //!< the last stream compressed
    std::string m_out;                 //!< bytes not yet given to the sink
    size_t m_written = 0;              //!< bytes given to the sink
    std::vector<size_t> m_offsets;     //!< of each object, by number - 1
    std::string m_title, m_author;
    std::vector<int> m_pages;          //!< page object numbers
    int m_resources = 0;               //!< one resource dictionary for every page
    std::vector<std::unique_ptr<Font>> m_fonts;
    std::vector<int> m_images;         //!< image object numbers
    // The page being written.
    std::string m_content;
    double m_page_width = 0, m_page_height = 0;
    bool m_in_page = false;
    int64_t m_stroke_color = -1, m_fill_color = -1;
    double m_line_width = -1;
    std::string m_dash;
    int m_cap = -1;
};

}  // namespace fw::report
