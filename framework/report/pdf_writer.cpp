/*
 * Turns drawing calls into a PDF written piece by piece to a sink. Text, lines, rectangles and
 * image placements are appended to the open page's content string, while finished objects go to an
 * output buffer that is flushed as it grows, with each object's byte offset recorded for the
 * cross-reference table. Fonts only collect the glyphs used while pages are drawn; their programs,
 * widths and text maps can be written only once the last page is closed. Object numbers are
 * therefore reserved first and filled in later. Finish comes last: it closes an open page and
 * writes the fonts, the shared resources, the page tree and the trailer.
 */
#include "framework/report/pdf_writer.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <hb.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace fw::report {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr char kSolid[] = "[] 0 d";  // a page's starting dash pattern

// The 24-byte buffer holds the longest 64-bit value, 20 characters with its sign, so the
// conversion cannot run out of room.
void AppendInt(std::string& out, int64_t v) {
    char buf[24];
    out.append(buf, std::to_chars(buf, buf + sizeof buf, v).ptr);
}

//! Up to `decimals` (at most 6) places, without trailing zeros ("12.5", "0", "-3.25").
void AppendNumber(std::string& out, double v, int decimals = 3) {
    // Rounding comes before the split into whole and fraction, so a carry reaches the whole part:
    // 2.9996 at 3 places gives n = 3000 and prints "3". A tiny negative such as -0.0001 rounds to
    // n = 0 and prints "0" without a sign. The table is indexed by `decimals`, so it must stay
    // within 0 to 6.
    static constexpr int64_t kScale[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    // PDF has no notation for infinity or NaN, so these print as 0. The limit of 1e9 keeps the
    // scaled value, at most 1e15, well inside 64 bits.
    if (!std::isfinite(v) || std::fabs(v) > 1e9)
        v = 0;
    const int64_t scale = kScale[decimals];
    int64_t n = std::llround(v * static_cast<double>(scale));
    if (n < 0) {
        out += '-';
        n = -n;
    }
    AppendInt(out, n / scale);
    int64_t fraction = n % scale;
    if (fraction == 0)
        return;
    // Digits are filled from the right so that leading zeros survive: 0.05 gives fraction 50,
    // digits "050" and the output "0.05".
    char digits[8];
    int count = decimals;
    for (int i = decimals - 1; i >= 0; --i, fraction /= 10)
        digits[i] = static_cast<char>('0' + fraction % 10);
    // This stops before running off the front, because a zero fraction has already returned and
    // some digit is not '0'.
    while (digits[count - 1] == '0')
        --count;
    out += '.';
    out.append(digits, static_cast<size_t>(count));
}

//! A glyph number as the two bytes of an Identity-H code, inside a literal string.
void AppendCode(std::string& out, uint32_t glyph) {
    // The high byte goes first. Parentheses and backslashes would end or alter the literal string,
    // so they are escaped: glyph 0x0028 becomes a zero byte followed by "\(".
    for (unsigned char b : {static_cast<unsigned char>(glyph >> 8), static_cast<unsigned char>(glyph)}) {
        if (b == '(' || b == ')' || b == '\\') {
            out += '\\';
            out += static_cast<char>(b);
        } else if (b == '\r') {
            out += "\\r";  // a bare carriage return would be read as a line end
        } else {
            out += static_cast<char>(b);
        }
    }
}

// Takes 0xRRGGBB and writes three components from 0 to 1, without an operator: 0xFF8000 gives "1
// 0.502 0". The caller adds the stroke or fill operator.
void AppendColor(std::string& out, uint32_t rgb) {
    AppendNumber(out, ((rgb >> 16) & 0xFF) / 255.0);
    out += ' ';
    AppendNumber(out, ((rgb >> 8) & 0xFF) / 255.0);
    out += ' ';
    AppendNumber(out, (rgb & 0xFF) / 255.0);
}

//! UTF-8 to a PDF text string: UTF-16BE with its byte-order mark, in hex.
void AppendTextString(std::string& out, std::string_view utf8) {
    // WriteFont cuts these five characters off again by position, so a change to this prefix must
    // be matched there.
    out += "<FEFF";
    auto unit = [&](uint32_t u) {
        for (int shift = 12; shift >= 0; shift -= 4)
            out += kHex[(u >> shift) & 0xF];
    };
    const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = p + utf8.size();
    while (p < end) {
        uint32_t cp = *p++;
        // The lead byte tells how many continuation bytes follow, and the mask below strips its
        // length bits. For C3 A9, more = 1, C3 & 1F = 3, and 3 << 6 | 29 gives E9. A sequence cut
        // off by the end of the text yields the bits read so far.
        int more = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
        if (more)
            cp &= 0x3F >> more;
        for (; more > 0 && p < end; --more)
            cp = cp << 6 | (*p++ & 0x3F);
        // Code points above FFFF need a surrogate pair: 1F600 less 10000 is F600, which splits
        // into D83D and DE00.
        if (cp > 0xFFFF) {
            cp -= 0x10000;
            unit(0xD800 | (cp >> 10));
            unit(0xDC00 | (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    out += '>';
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which is one per character in
// well-formed text.
size_t CodepointCount(std::string_view utf8) {
    size_t n = 0;
    for (char c : utf8)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The inverse of the decoding in AppendTextString: E9 becomes the bytes C3 A9. It is used for
// characters found in a font's own map.
std::string Utf8(uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | cp >> 6);
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | cp >> 12);
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | cp >> 18);
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// HarfBuzz hands back an empty blob for a table the face lacks, so the length decides. The blob is
// a reference and has to be released either way.
bool HasTable(hb_face_t* face, hb_tag_t tag) {
    hb_blob_t* blob = hb_face_reference_table(face, tag);
    bool found = hb_blob_get_length(blob) > 0;
    hb_blob_destroy(blob);
    return found;
}

// Font tables are big-endian. The bytes are made unsigned before the shift so that no sign bits
// leak in: FF 38 reads as -200.
int16_t ReadInt16(const char* p) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<unsigned char>(p[0]) << 8 | static_cast<unsigned char>(p[1])));
}

}  // namespace

// What one face needs between its first glyph and the end of the document. The per-glyph vectors
// have one entry per glyph of the face, and the held references keep the face usable until
// WriteFont runs.
struct PdfWriter::Font {
    hb_face_t* face = nullptr;  //!< referenced
    hb_font_t* font = nullptr;  //!< at its design units
    int object = 0;             //!< the Type0 font
    std::string name;           //!< /F1, /F2, ...
    double units = 1000;        //!< design units per em
    std::vector<double> advance;           //!< per glyph, thousandths of an em; < 0 not yet read
    // Decides which glyphs enter the subset, the width array and the text map, so a glyph has to
    // pass through Use before its code is written.
    std::vector<bool> used;
    std::vector<std::string> text;         //!< per glyph: what it stands for, once known
    std::map<uint32_t, std::string> joined;  //!< glyphs seen for several characters at once

    ~Font() {
        if (font)
            hb_font_destroy(font);
        if (face)
            hb_face_destroy(face);
    }

    // Reads a width once and caches it. The rounded value is returned as well, so the pen in
    // ShowGlyphs moves by the same width a viewer reads from the font: 1139 units of 2048 become
    // 556.152. A glyph number out of range has width 0.
    double Advance(uint32_t glyph) {
        if (glyph >= advance.size())
            return 0;
        if (advance[glyph] < 0) {
            double a = hb_font_get_glyph_h_advance(font, glyph) * 1000.0 / units;
            advance[glyph] = std::round(a * 1000) / 1000;  // as written in the widths
        }
        return advance[glyph];
    }

    //! Marks the glyph used; false when `chars` is not what its map will say.
    bool Use(uint32_t glyph, std::string_view chars) {
        if (glyph >= used.size())
            return chars.empty();
        used[glyph] = true;
        // Glyphs without text, and glyphs already known to stand for this text, need no extra
        // markup in the content.
        if (chars.empty() || text[glyph] == chars)
            return true;
        // The missing glyph, or a glyph covering several characters, is not settled here. The
        // first text seen is kept in `joined`, and the false result makes the caller attach the
        // text at this place.
        if (glyph == 0 || CodepointCount(chars) != 1) {
            joined.emplace(glyph, std::string(chars));  // settled at the end, from the font's own map first
            return false;
        }
        // The first single character claims the glyph. If a glyph was first drawn for a space and
        // later for a no-break space, the second use returns false and carries its own text.
        if (text[glyph].empty())
            text[glyph] = chars;
        return text[glyph] == chars;
    }
};

// Owns the zlib stream. `ready` keeps deflateEnd from running on a stream whose initialisation did
// not succeed.
struct PdfWriter::Zlib {
    z_stream z{};
    bool ready = false;
    ~Zlib() {
        if (ready)
            deflateEnd(&z);
    }
};

// The order matters: the catalog and page tree are referred to elsewhere as the fixed numbers 1
// and 2. The four bytes above 127 in the second line mark the file as binary for tools that
// transfer it.
PdfWriter::PdfWriter(Sink sink) : m_sink(std::move(sink)) {
    Emit("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
    NewObject();  // 1: catalog
    NewObject();  // 2: page tree
    m_resources = NewObject();
}

// Defined here, where Font and Zlib are complete types, because the owning pointers need that to
// delete them.
PdfWriter::~PdfWriter() = default;

// The values are only stored. Finish reads them, so they can be set at any time before it.
void PdfWriter::SetInfo(const std::string& title, const std::string& author) {
    m_title = title;
    m_author = author;
}

// Reserves a number without writing anything, so other objects can refer to it early. Numbers
// start at 1 and index m_offsets at id - 1. Each reserved number must later go through
// BeginObject, or its table entry would keep offset 0.
int PdfWriter::NewObject() {
    m_offsets.push_back(0);
    return static_cast<int>(m_offsets.size());
}

// The offset is the bytes already flushed plus those still buffered, so it must be taken before
// the header is appended. Objects cannot nest: one must be ended before the next begins.
void PdfWriter::BeginObject(int id) {
    m_offsets[static_cast<size_t>(id - 1)] = m_written + m_out.size();
    AppendInt(m_out, id);
    Emit(" 0 obj\n");
}

void PdfWriter::EndObject() {
    Emit("endobj\n");
    // Checked only between objects, so the buffer can grow past 256 KiB while a large stream is
    // being written.
    if (m_out.size() >= (1 << 18))
        Flush();
}

// After the first failure the sink is not called again, but the buffer is still emptied and
// counted. Memory stays bounded, offsets stay consistent, and Finish reports the failure.
void PdfWriter::Flush() {
    if (!m_failed && !m_out.empty() && !m_sink(m_out.data(), m_out.size()))
        m_failed = true;
    m_written += m_out.size();
    m_out.clear();
}

//! Content streams are compressed quickly: they are large and repetitive, so
//! the fastest level already gains most of what the slower ones would. One
//! compressor serves the whole document.
bool PdfWriter::Deflate(std::string_view data, std::string& out) {
    // The first call initialises the compressor and later ones only reset it. When either step
    // fails, the result is false and WriteStream stores the data uncompressed.
    if (!m_zlib) {
        m_zlib = std::make_unique<Zlib>();
        m_zlib->ready = deflateInit(&m_zlib->z, Z_DEFAULT_COMPRESSION) == Z_OK;
    } else if (m_zlib->ready && deflateReset(&m_zlib->z) != Z_OK) {
        m_zlib->ready = false;
    }
    if (!m_zlib->ready)
        return false;
    z_stream& z = m_zlib->z;
    // Streams over 4096 bytes use the fastest level and shorter ones the default. The level is
    // changed while the stream is still empty, before input and output are attached, so there is
    // no pending data to flush.
    deflateParams(&z, data.size() > 4096 ? Z_BEST_SPEED : Z_DEFAULT_COMPRESSION, Z_DEFAULT_STRATEGY);
    // Room for the worst case lets a single call with Z_FINISH complete the stream. The string is
    // cut to the bytes actually produced afterwards.
    out.resize(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    return rc == Z_STREAM_END;
}

// Compresses first, because the length goes into the dictionary ahead of the data. Data that is
// already encoded must come with `compress` false and its own filter in `dict_entries`, or the
// dictionary would name two filters. The packing buffer is a member, so its capacity is reused
// from stream to stream. The newline before "endstream" is not counted in the length.
void PdfWriter::WriteStream(int id, std::string_view dict_entries, std::string_view data, bool compress) {
    std::string& packed = m_packed;
    bool deflated = compress && Deflate(data, packed);
    std::string_view body = deflated ? std::string_view(packed) : data;
    BeginObject(id);
    Emit("<< /Length ");
    AppendInt(m_out, static_cast<int64_t>(body.size()));
    if (deflated)
        Emit(" /Filter /FlateDecode");
    Emit(dict_entries);
    Emit(" >>\nstream\n");
    Emit(body);
    Emit("\nendstream\n");
    EndObject();
}

void PdfWriter::BeginPage(double width, double height) {
    m_page_width = width;
    m_page_height = height;
    m_in_page = true;
    m_content.clear();
    // The remembered graphics state must match a new page. The value -1 equals no colour, so the
    // first use writes its operator; likewise for the line width. Dash and cap begin at PDF's own
    // defaults and need none.
    m_stroke_color = m_fill_color = -1;
    m_line_width = -1;
    m_dash = kSolid;
    m_cap = 0;
}

void PdfWriter::EndPage() {
    if (!m_in_page)
        return;
    m_in_page = false;
    // Both numbers are reserved first, then the contents are written as a complete object before
    // the page object begins, since the two cannot nest. All pages name the same resources object,
    // which Finish writes once the fonts and images are known.
    int page = NewObject();
    int contents = NewObject();
    WriteStream(contents, "", m_content, true);
    BeginObject(page);
    Emit("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ");
    // Six places instead of three keep sizes derived from millimetres accurate, such as 595.275591
    // for the width of A4.
    AppendNumber(m_out, m_page_width, 6);
    m_out += ' ';
    AppendNumber(m_out, m_page_height, 6);
    Emit("] /Resources ");
    AppendInt(m_out, m_resources);
    Emit(" 0 R /Contents ");
    AppendInt(m_out, contents);
    Emit(" 0 R >>\n");
    EndObject();
    m_pages.push_back(page);
    m_content.clear();
}

// Writes the operator only when the colour changes from the last one set on this page. Colours
// must go through here and SetFillColor, or the remembered value would no longer match the
// content.
void PdfWriter::SetStrokeColor(uint32_t rgb) {
    if (m_stroke_color == rgb)
        return;
    m_stroke_color = rgb;
    AppendColor(m_content, rgb);
    m_content += " RG\n";
}

// Text and filled rectangles share this colour, so a change made by one is seen by the other.
void PdfWriter::SetFillColor(uint32_t rgb) {
    if (m_fill_color == rgb)
        return;
    m_fill_color = rgb;
    AppendColor(m_content, rgb);
    m_content += " rg\n";
}

// Faces are told apart by pointer. The reference taken here keeps a face alive, so its address
// cannot be reused by a different one. Only the object number is reserved now, which allows this
// to run in the middle of a page.
PdfWriter::Font& PdfWriter::FontFor(hb_face_t* face) {
    for (const auto& f : m_fonts)
        if (f->face == face)
            return *f;
    auto f = std::make_unique<Font>();
    f->face = hb_face_reference(face);
    f->font = hb_font_create(face);
    // At least 1, because widths and metrics are divided by it.
    f->units = std::max(1u, hb_face_get_upem(face));
    f->object = NewObject();
    f->name = "/F" + std::to_string(m_fonts.size() + 1);
    unsigned glyphs = hb_face_get_glyph_count(face);
    f->advance.assign(glyphs, -1);
    f->used.assign(glyphs, false);
    f->text.resize(glyphs);
    m_fonts.push_back(std::move(f));
    // The fonts live on the heap, so this reference stays valid when the vector grows.
    return *m_fonts.back();
}

void PdfWriter::ShowGlyphs(hb_face_t* face, double size, uint32_t rgb, const std::vector<PdfGlyph>& glyphs,
                           std::string_view text) {
    if (glyphs.empty() || !face || size <= 0)
        return;
    Font& f = FontFor(face);
    SetFillColor(rgb);
    std::string& c = m_content;
    c += "BT ";
    c += f.name;
    c += ' ';
    AppendNumber(c, size);
    c += " Tf\n";
    // `pen` is where a viewer will stand after the glyphs written so far, and `line` is the
    // baseline of the current text matrix. Together with the two flags they decide how much must
    // be written before the next glyph.
    bool placed = false, open = false;  // a text matrix set; inside a show's array and string
    double pen = 0, line = 0;
    for (const PdfGlyph& g : glyphs) {
        std::string_view chars;
        if (g.text_len > 0 && g.text_begin <= text.size())
            chars = text.substr(g.text_begin, g.text_len);
        // A glyph that stands for more than its own character (an ellipsis
        // over the text it hides, a ligature) carries that text with it.
        bool actual = !chars.empty() && !f.Use(g.index, chars);
        // The call above is skipped for a glyph without text, yet it still has to be marked used
        // or the subset would drop it.
        if (chars.empty())
            f.Use(g.index, chars);
        double y = Y(g.y);
        // Kerning and spacing as adjustments inside one show; a jump of more
        // than half an em or another baseline sets the text matrix again.
        double adjust = std::round((pen - g.x) * 1000 / size);
        // Adjustments count in thousandths of the size and are subtracted by the viewer. At size
        // 10, a glyph 6 points wide set at 100 leaves the pen at 106; if the next belongs at
        // 105.9, adjust is 10 and the output reads "[(A)10(B)] TJ".
        if (!placed || y != line || std::fabs(adjust) > 500) {
            if (open)
                c += ")] TJ\n";
            open = false;
            c += "1 0 0 1 ";
            AppendNumber(c, g.x);
            c += ' ';
            AppendNumber(c, y);
            c += " Tm ";
            placed = true;
            pen = g.x;
            line = y;
            adjust = 0;
        }
        // Marked content cannot begin inside a show's array, so the running show is closed first.
        // The text position carries on, so no new matrix is needed.
        if (actual && open) {
            c += ")] TJ\n";
            open = false;
        }
        if (actual) {
            c += "/Span << /ActualText ";
            AppendTextString(c, chars);
            c += " >> BDC [";
        } else if (!open) {
            // Three cases: a new array, an open string that is closed to let a number in, or
            // neither, when the glyph simply joins the open string.
            c += '[';
        } else if (adjust != 0) {
            c += ')';
        }
        if (adjust != 0)
            AppendInt(c, static_cast<int64_t>(adjust));
        if (actual || !open || adjust != 0)
            c += '(';
        // The pen follows the rounded adjustment as written, not the wanted position, so the
        // rounding error is corrected at the next glyph instead of adding up.
        pen -= adjust * size / 1000;
        AppendCode(c, g.index & 0xFFFF);
        pen += f.Advance(g.index) * size / 1000;
        // A glyph with its own text gets a show to itself. It is closed at once, so the next glyph
        // starts a new array.
        if (actual)
            c += ")] TJ EMC\n";
        open = !actual;
    }
    if (open)
        c += ")] TJ";
    c += " ET\n";
}

// Strokes one segment. Colour, width, dash and cap are written only where they differ from what
// the page last set, and Rect keeps the same remembered values.
void PdfWriter::Line(double x1, double y1, double x2, double y2, double width, LineStyle style, uint32_t rgb) {
    std::string& c = m_content;
    SetStrokeColor(rgb);
    if (width != m_line_width) {
        m_line_width = width;
        AppendNumber(c, width);
        c += " w\n";
    }
    std::string dash;
    int cap = 0;
    // Zero-length dashes with round caps print as dots as wide as the line. The gap is three
    // widths but at least 2 points: width 1 gives "[0 3] 0 d" and width 0.5 gives "[0 2] 0 d".
    if (style == LineStyle::Dotted) {
        dash = "[0 ";
        AppendNumber(dash, std::max(2.0, width * 3));
        dash += "] 0 d";
        cap = 1;
    } else if (style == LineStyle::Dashed) {
        dash = "[";
        // Dash and gap grow with the line but have a lower limit: width 1 gives "[4 2] 0 d", while
        // width 0.5 stays at "[3 2] 0 d".
        AppendNumber(dash, std::max(3.0, width * 4));
        dash += ' ';
        AppendNumber(dash, std::max(2.0, width * 2));
        dash += "] 0 d";
    } else {
        // The same text as kSolid, so that Rect recognises the dash as solid after a plain line.
        dash = "[] 0 d";
    }
    if (dash != m_dash) {
        m_dash = dash;
        c += dash;
        c += '\n';
    }
    if (cap != m_cap) {
        m_cap = cap;
        AppendInt(c, cap);
        c += " J\n";
    }
    AppendNumber(c, x1);
    c += ' ';
    AppendNumber(c, Y(y1));
    c += " m ";
    AppendNumber(c, x2);
    c += ' ';
    AppendNumber(c, Y(y2));
    c += " l S\n";
}

void PdfWriter::Rect(double x, double y, double w, double h, double width, uint32_t stroke, bool filled,
                     uint32_t fill) {
    // A width of zero or less means no outline, so without a fill there is nothing to draw.
    if (!filled && width <= 0)
        return;
    std::string& c = m_content;
    if (filled)
        SetFillColor(fill);
    if (width > 0) {
        SetStrokeColor(stroke);
        if (width != m_line_width) {
            m_line_width = width;
            AppendNumber(c, width);
            c += " w\n";
        }
        // An earlier dotted or dashed line may have left its pattern and round cap in force;
        // outlines are drawn solid. A fill alone leaves this state untouched.
        if (m_dash != kSolid) {
            c += kSolid;
            c += '\n';
            m_dash = kSolid;
        }
        if (m_cap != 0) {
            c += "0 J\n";
            m_cap = 0;
        }
    }
    AppendRect(c, x, y, w, h);
    c += filled && width > 0 ? " re B\n" : filled ? " re f\n" : " re S\n";
}

// Writes the four operands of a rectangle without the operator, so Rect can paint it and DrawImage
// can clip to it. The corner given is the one at y + h, because PDF measures the height upwards
// from it.
void PdfWriter::AppendRect(std::string& c, double x, double y, double w, double h) const {
    AppendNumber(c, x);
    c += ' ';
    AppendNumber(c, Y(y + h));
    c += ' ';
    AppendNumber(c, w);
    c += ' ';
    AppendNumber(c, h);
}

// Can run while a page is open, since page content is collected separately from the object buffer.
// The mask is written as a whole object before the picture's begins. The result is an index from 0
// for DrawImage, not an object number. Alpha is ignored for JPEG data.
int PdfWriter::AddImage(const PdfImage& image) {
    int id = NewObject();
    int mask = 0;
    if (!image.jpeg && !image.alpha.empty()) {
        mask = NewObject();
        std::string dict = " /Type /XObject /Subtype /Image /Width " + std::to_string(image.width) + " /Height " +
                           std::to_string(image.height) + " /ColorSpace /DeviceGray /BitsPerComponent 8";
        WriteStream(mask, dict, image.alpha, true);
    }
    std::string dict = " /Type /XObject /Subtype /Image /Width " + std::to_string(image.width) + " /Height " +
                       std::to_string(image.height) + " /BitsPerComponent 8 /ColorSpace ";
    dict += image.components == 1 ? "/DeviceGray" : image.components == 4 ? "/DeviceCMYK" : "/DeviceRGB";
    // JPEG data and PNG rows go in as they are, with the filter a viewer needs to decode them.
    // Only plain samples are compressed by WriteStream.
    if (image.jpeg) {
        dict += " /Filter /DCTDecode";
        if (image.components == 4)
            dict += " /Decode [1 0 1 0 1 0 1 0]";  // as Adobe writes CMYK JPEGs
    } else if (image.png_rows) {
        dict += " /Filter /FlateDecode /DecodeParms << /Predictor 15 /Colors " + std::to_string(image.components) +
                " /BitsPerComponent 8 /Columns " + std::to_string(image.width) + " >>";
    }
    if (mask)
        dict += " /SMask " + std::to_string(mask) + " 0 R";
    WriteStream(id, dict, image.data, !image.jpeg && !image.png_rows);
    m_images.push_back(id);
    return static_cast<int>(m_images.size()) - 1;
}

void PdfWriter::DrawImage(int image, double x, double y, double w, double h, double bx, double by, double bw,
                          double bh) {
    if (image < 0 || static_cast<size_t>(image) >= m_images.size())
        return;
    std::string& c = m_content;
    // The picture is drawn at x, y, w, h but shows only inside the box bx, by, bw, bh. Saving and
    // restoring around it undoes both clip and matrix, so the remembered colours and line state
    // stay right.
    c += "q ";
    AppendRect(c, bx, by, bw, bh);
    c += " re W n ";
    AppendNumber(c, w, 4);
    c += " 0 0 ";
    AppendNumber(c, h, 4);
    c += ' ';
    AppendNumber(c, x);
    c += ' ';
    AppendNumber(c, Y(y + h));
    c += " cm /Im";
    // Resource names count from 1 while indexes count from 0; Finish builds the names in the same
    // way.
    AppendInt(c, image + 1);
    c += " Do Q\n";
}

void PdfWriter::WriteFont(Font& f) {
    // What each glyph stands for: the text it was drawn for, else the
    // character the font maps to it.
    std::vector<uint32_t> reverse(f.used.size(), 0);
    // Reading the font's whole character map is costly, so it is done only if a joined glyph or a
    // used glyph without text needs it.
    bool unknown = !f.joined.empty();
    for (size_t g = 1; g < f.used.size() && !unknown; ++g)
        unknown = f.used[g] && f.text[g].empty();
    hb_set_t* unicodes = hb_set_create();
    if (unknown)  // only then is the font's own map needed
        hb_face_collect_unicodes(f.face, unicodes);
    // Several characters can share a glyph, and the lowest one wins: for a glyph mapped from both
    // U+0020 and U+00A0 the space is kept.
    for (hb_codepoint_t cp = HB_SET_VALUE_INVALID; hb_set_next(unicodes, &cp);) {
        hb_codepoint_t glyph = 0;
        if (hb_font_get_nominal_glyph(f.font, cp, &glyph) && glyph < reverse.size() && f.used[glyph] &&
            (reverse[glyph] == 0 || cp < reverse[glyph]))
            reverse[glyph] = cp;
    }
    hb_set_destroy(unicodes);
    for (auto& [glyph, chars] : f.joined) {
        if (glyph == 0 || !f.text[glyph].empty())
            continue;
        // The font's own character is preferred over the text seen, so an ellipsis drawn over
        // hidden text maps to U+2026 and not to that text. A ligature such as U+FB01 keeps its
        // letters "fi", which is what searching and copying need, as does a glyph the font maps to
        // no character.
        uint32_t cp = reverse[glyph];
        bool ligature = cp >= 0xFB00 && cp <= 0xFB06;
        f.text[glyph] = cp == 0 || ligature ? chars : Utf8(cp);
    }
    // Glyphs drawn without text still get the font's character, where there is one.
    for (size_t g = 1; g < f.used.size(); ++g)
        if (f.used[g] && f.text[g].empty() && reverse[g])
            f.text[g] = Utf8(reverse[g]);

    // The subset keeps glyph numbers, so the content's codes are glyph numbers.
    f.used[0] = true;
    // A hash of the kept glyph numbers, from which the six letters before the font name are made.
    uint32_t hash = 2166136261u;
    hb_subset_input_t* input = hb_subset_input_create_or_fail();
    std::string program;
    if (input) {
        hb_set_t* glyphs = hb_subset_input_glyph_set(input);
        for (size_t g = 0; g < f.used.size(); ++g) {
            if (f.used[g]) {
                hb_set_add(glyphs, static_cast<hb_codepoint_t>(g));
                hash = (hash ^ static_cast<uint32_t>(g)) * 16777619u;
            }
        }
        // The glyphs are already chosen and positioned when they reach the content, so the layout
        // and kerning tables would only add size.
        hb_set_t* drop = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
        for (hb_tag_t tag : {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
                             HB_TAG('k', 'e', 'r', 'n'), HB_TAG('D', 'S', 'I', 'G'), HB_TAG('g', 'a', 's', 'p')})
            hb_set_add(drop, tag);
        hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS | HB_SUBSET_FLAGS_NO_HINTING);
        // A failure here leaves `program` empty, which selects the whole font below.
        if (hb_face_t* subset = hb_subset_or_fail(f.face, input)) {
            hb_blob_t* blob = hb_face_reference_blob(subset);
            unsigned length = 0;
            const char* data = hb_blob_get_data(blob, &length);
            program.assign(data ? data : "", length);
            hb_blob_destroy(blob);
            hb_face_destroy(subset);
        }
        hb_subset_input_destroy(input);
    }
    if (program.empty()) {  // no subset: the whole font, still embedded
        hb_blob_t* blob = hb_face_reference_blob(f.face);
        unsigned length = 0;
        const char* data = hb_blob_get_data(blob, &length);
        program.assign(data ? data : "", length);
        hb_blob_destroy(blob);
    }

    char ps[128] = {};
    unsigned ps_len = sizeof ps;
    // `ps_len` goes in as the buffer size and comes back as the length of the name. Only letters,
    // digits, '-' and '_' are kept below, because the name is written into the PDF without
    // escaping.
    hb_ot_name_get_utf8(f.face, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &ps_len, ps);
    std::string base;
    for (size_t i = 0; i < 6; ++i, hash /= 26)
        base += static_cast<char>('A' + hash % 26);
    base += '+';
    for (char ch : std::string_view(ps, ps_len))
        if (std::isalnum(static_cast<unsigned char>(ch)) || ch == '-' || ch == '_')
            base += ch;
    // Seven characters are just the six letters and the plus sign, so the font gave no usable
    // name.
    if (base.size() == 7)
        base += "Font";

    // Converts design units to thousandths of an em: 1536 of 2048 becomes 750.
    auto scaled = [&](hb_position_t v) { return std::round(v * 1000.0 / f.units); };
    double bbox[4] = {0, -200, 1000, 900};
    if (hb_blob_t* head = hb_face_reference_table(f.face, HB_TAG('h', 'e', 'a', 'd'))) {
        unsigned length = 0;
        const char* d = hb_blob_get_data(head, &length);
        // The box is four 16-bit values at bytes 36 to 43, hence the minimum of 44. A missing or
        // shorter table leaves the defaults.
        if (d && length >= 44)
            for (int i = 0; i < 4; ++i)
                bbox[i] = scaled(ReadInt16(d + 36 + 2 * i));
        hb_blob_destroy(head);
    }
    hb_position_t ascent = 0, descent = 0, cap = 0;
    hb_ot_metrics_get_position_with_fallback(f.font, HB_OT_METRICS_TAG_HORIZONTAL_ASCENDER, &ascent);
    hb_ot_metrics_get_position_with_fallback(f.font, HB_OT_METRICS_TAG_HORIZONTAL_DESCENDER, &descent);
    hb_ot_metrics_get_position_with_fallback(f.font, HB_OT_METRICS_TAG_CAP_HEIGHT, &cap);
    double italic = hb_style_get_value(f.font, HB_STYLE_TAG_SLANT_ANGLE);

    // The numbers are reserved together because the objects refer to ones written after them.
    int cid_font = NewObject(), descriptor = NewObject(), file = NewObject(), to_unicode = NewObject();

    BeginObject(f.object);
    Emit("<< /Type /Font /Subtype /Type0 /BaseFont /" + base + " /Encoding /Identity-H /DescendantFonts [" +
         std::to_string(cid_font) + " 0 R] /ToUnicode " + std::to_string(to_unicode) + " 0 R >>\n");
    EndObject();

    BeginObject(cid_font);
    // Outlines in CFF (an .otf) go in as an OpenType program of a CIDFontType0.
    const bool cff = (HasTable(f.face, HB_TAG('C', 'F', 'F', ' ')) || HasTable(f.face, HB_TAG('C', 'F', 'F', '2')));
    Emit(std::string("<< /Type /Font /Subtype ") + (cff ? "/CIDFontType0" : "/CIDFontType2") + " /BaseFont /" + base +
         " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor " +
         std::to_string(descriptor) + " 0 R" + (cff ? "" : " /CIDToGIDMap /Identity") + " /W [");
    // Widths are grouped in runs of neighbouring used glyphs: with 0, 3, 4 and 5 used, the array
    // holds "0 [a] 3 [b c d]". Setting g to the end of the run makes the loop go on behind it.
    for (size_t g = 0; g < f.used.size(); ++g) {
        if (!f.used[g])
            continue;
        size_t last = g;
        while (last + 1 < f.used.size() && f.used[last + 1])
            ++last;
        AppendInt(m_out, static_cast<int64_t>(g));
        m_out += " [";
        for (size_t i = g; i <= last; ++i) {
            if (i > g)
                m_out += ' ';
            AppendNumber(m_out, f.Advance(static_cast<uint32_t>(i)));
        }
        m_out += "] ";
        g = last;
    }
    Emit("] >>\n");
    EndObject();

    BeginObject(descriptor);
    // Flag 32 marks a nonsymbolic font and 64 an italic one, so a slanted face gets 96.
    std::string d = "<< /Type /FontDescriptor /FontName /" + base + " /Flags " +
                    std::to_string(32 | (italic != 0 ? 64 : 0)) + " /FontBBox [";
    for (int i = 0; i < 4; ++i) {
        AppendNumber(d, bbox[i]);
        d += i < 3 ? " " : "] /ItalicAngle ";
    }
    AppendNumber(d, italic, 2);
    d += " /Ascent ";
    AppendNumber(d, scaled(ascent));
    d += " /Descent ";
    AppendNumber(d, scaled(descent));
    d += " /CapHeight ";
    AppendNumber(d, scaled(cap));
    d += " /StemV 80 " + std::string(cff ? "/FontFile3 " : "/FontFile2 ") + std::to_string(file) + " 0 R >>\n";
    Emit(d);
    EndObject();

    WriteStream(file, cff ? std::string(" /Subtype /OpenType") : " /Length1 " + std::to_string(program.size()), program,
                true);

    std::string cmap =
        "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
        "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
        "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
        "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
    std::vector<size_t> mapped;
    // Codes in the content are two bytes, so larger glyph numbers cannot be mapped. Glyph 0 stands
    // for a missing character and is left out.
    for (size_t g = 1; g < f.text.size(); ++g)
        if (f.used[g] && !f.text[g].empty() && g <= 0xFFFF)
            mapped.push_back(g);
    // A bfchar block may hold at most 100 entries, so 250 glyphs are written as blocks of 100, 100
    // and 50. Glyph 36 standing for "A" gives the entry "<0024> <0041>".
    for (size_t i = 0; i < mapped.size(); i += 100) {
        size_t n = std::min<size_t>(100, mapped.size() - i);
        cmap += std::to_string(n) + " beginbfchar\n";
        for (size_t k = i; k < i + n; ++k) {
            size_t g = mapped[k];
            cmap += '<';
            for (int shift = 12; shift >= 0; shift -= 4)
                cmap += kHex[(g >> shift) & 0xF];
            cmap += "> ";
            std::string hex;
            AppendTextString(hex, f.text[g]);
            cmap += '<';
            cmap.append(hex, 5, std::string::npos);  // without the byte-order mark
            cmap += '\n';
        }
        cmap += "endbfchar\n";
    }
    cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
    WriteStream(to_unicode, "", cmap, true);
}

// To be called once, after the last drawing call. The open page is closed before the fonts are
// written, because its glyphs must be in their subsets. The result is false if the sink refused
// any part of the output.
bool PdfWriter::Finish() {
    if (m_in_page)
        EndPage();
    for (const auto& f : m_fonts)
        WriteFont(*f);

    BeginObject(m_resources);
    Emit("<< /ProcSet [/PDF /Text /ImageB /ImageC]");
    if (!m_fonts.empty()) {
        Emit(" /Font <<");
        for (const auto& f : m_fonts)
            Emit(" " + f->name + " " + std::to_string(f->object) + " 0 R");
        Emit(" >>");
    }
    if (!m_images.empty()) {
        Emit(" /XObject <<");
        for (size_t i = 0; i < m_images.size(); ++i)
            Emit(" /Im" + std::to_string(i + 1) + " " + std::to_string(m_images[i]) + " 0 R");
        Emit(" >>");
    }
    Emit(" >>\n");
    EndObject();

    // The page tree can be written only now that all page numbers are known; the pages already
    // point to it as object 2.
    BeginObject(2);
    Emit("<< /Type /Pages /Count " + std::to_string(m_pages.size()) + " /Kids [");
    for (int p : m_pages)
        Emit(std::to_string(p) + " 0 R ");
    Emit("] >>\n");
    EndObject();

    BeginObject(1);
    Emit("<< /Type /Catalog /Pages 2 0 R >>\n");
    EndObject();

    int info = NewObject();
    BeginObject(info);
    Emit("<< /Producer (Tolvarinda)");
    if (!m_title.empty()) {
        Emit(" /Title ");
        AppendTextString(m_out, m_title);
    }
    if (!m_author.empty()) {
        Emit(" /Author ");
        AppendTextString(m_out, m_author);
    }
    Emit(" >>\n");
    EndObject();

    // Taken before the table's first byte is buffered, since the end of the file must give the
    // table's exact position. The counts include the free entry 0, so 9 objects give "0 10".
    size_t xref = m_written + m_out.size();
    Emit("xref\n0 " + std::to_string(m_offsets.size() + 1) + "\n0000000000 65535 f \n");
    for (size_t offset : m_offsets) {
        char line[24];
        // Each entry must be exactly 20 bytes, including the space before the newline, because
        // readers find an entry by multiplying its number.
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", offset);
        Emit(line);
    }
    Emit("trailer\n<< /Size " + std::to_string(m_offsets.size() + 1) + " /Root 1 0 R /Info " +
         std::to_string(info) + " 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
    Flush();
    return !m_failed;
}

}  // namespace fw::report
