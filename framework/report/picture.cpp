/*
 * Turns picture bytes into a PdfImage the writer can embed, and works out where in its box a
 * picture is drawn. Decode goes by the leading bytes: a PNG is first offered to PngRows, which
 * reuses its compressed rows, and what that refuses is decoded by cairo and unpacked by
 * FromSurface. Other input must yield a size in JpegSize, or the picture stays invalid. Paint
 * draws by an object number, so the caller has to add the image to the writer first.
 */
#include "framework/report/picture.h"

#include <cairo.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

namespace fw::report {

namespace {

struct PngReader {
    std::string_view data;
    size_t pos = 0;
    static cairo_status_t Read(void* closure, unsigned char* out, unsigned int length) {
        auto* self = static_cast<PngReader*>(closure);
        // pos moves only after this check, so it stays within the data and the unsigned
        // subtraction cannot wrap.
        if (self->data.size() - self->pos < length)
            return CAIRO_STATUS_READ_ERROR;
        std::memcpy(out, self->data.data() + self->pos, length);
        self->pos += length;
        return CAIRO_STATUS_SUCCESS;
    }
};

//! Size and colour components from a JPEG's start-of-frame marker; false when there is none.
bool JpegSize(std::string_view d, int& width, int& height, int& components) {
    auto byte = [&](size_t i) { return static_cast<uint8_t>(d[i]); };
    if (d.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return false;
    size_t i = 2;
    while (i + 4 <= d.size()) {
        if (byte(i) != 0xFF)
            return false;
        uint8_t marker = byte(i + 1);
        // Extra 0xFF fill bytes may precede a marker, so step one byte and look again.
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        size_t length = size_t(byte(i + 2)) << 8 | byte(i + 3);
        // 0xC4, 0xC8 and 0xCC lie within the range but do not start a frame.
        bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (i + 10 > d.size())
                return false;
            // One precision byte follows the length, then height before width, high byte first:
            // 0x01 0x2C gives 300.
            height = byte(i + 5) << 8 | byte(i + 6);
            width = byte(i + 7) << 8 | byte(i + 8);
            components = byte(i + 9);
            return width > 0 && height > 0 && (components == 1 || components == 3 || components == 4);
        }
        if (length < 2)
            return false;
        // The length counts its own two bytes but not the marker's: FF E0 00 10 at 2 leads on to
        // 20.
        i += 2 + length;
    }
    return false;
}

uint32_t ReadUint32(const char* p) {
    const auto* b = reinterpret_cast<const unsigned char*>(p);
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
}

//! The PNG's own compressed rows, when the PDF can take them as they are:
//! 8-bit grey or RGB, not interlaced, nothing transparent, every chunk intact.
//! Saves decoding the picture and compressing it again.
bool PngRows(std::string_view d, PdfImage& image) {
    size_t pos = 8;
    bool header = false;
    uint32_t width = 0, height = 0;
    int components = 0;
    std::string rows;
    // A chunk is length, type, data and CRC, 12 bytes besides the data. This condition also keeps
    // the subtraction below from wrapping.
    while (pos + 12 <= d.size()) {
        const uint32_t length = ReadUint32(d.data() + pos);
        if (length > d.size() - pos - 12)
            return false;
        const std::string_view type = d.substr(pos + 4, 4);
        const char* data = d.data() + pos + 8;
        // The CRC covers type and data but not the length, hence the start at pos + 4 and the 4
        // extra bytes.
        const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(d.data() + pos + 4), length + 4);
        if (crc != ReadUint32(data + length))
            return false;
        if (type == "IHDR") {
            if (length != 13)
                return false;
            width = ReadUint32(data);
            height = ReadUint32(data + 4);
            const auto depth = static_cast<unsigned char>(data[8]), color = static_cast<unsigned char>(data[9]);
            if (depth != 8 || (color != 0 && color != 2) || data[10] || data[11] || data[12])
                return false;
            components = color == 2 ? 3 : 1;
            header = true;
        } else if (type == "tRNS") {
            return false;
        } else if (type == "IDAT") {
            // One zlib stream may be split over several IDAT chunks, so their data is joined in
            // file order.
            rows.append(data, length);
        } else if (type == "IEND") {
            break;
        }
        pos += 12 + length;
    }
    if (!header || rows.empty() || width == 0 || height == 0 || width > 20000 || height > 20000)
        return false;
    // The image is first touched here, so a refusal leaves it empty for the cairo path in Decode.
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.components = components;
    image.png_rows = true;
    image.data = std::move(rows);
    return true;
}

//! The pixels of a decoded PNG as RGB rows and, when any is not opaque, an alpha plane.
void FromSurface(cairo_surface_t* s, PdfImage& image) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const bool has_alpha = cairo_image_surface_get_format(s) == CAIRO_FORMAT_ARGB32;
    const unsigned char* rows = cairo_image_surface_get_data(s);
    image.width = w;
    image.height = h;
    image.components = 3;
    image.data.resize(static_cast<size_t>(w) * h * 3);
    if (has_alpha)
        image.alpha.resize(static_cast<size_t>(w) * h);
    bool opaque = true;
    char* rgb = image.data.data();
    for (int y = 0; y < h; ++y) {
        const auto* px = reinterpret_cast<const uint32_t*>(rows + static_cast<size_t>(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = px[x];
            // The top byte of an RGB24 pixel is undefined and must not be read as alpha.
            unsigned a = has_alpha ? p >> 24 : 255;
            unsigned r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (a != 255) {  // cairo keeps colours multiplied by alpha
                opaque = false;
                if (a) {
                    // Adding a / 2 rounds to the nearest value: 64 stored at alpha 128 gives
                    // (16320 + 64) / 128 = 128. Alpha 0 is kept out because it would divide by
                    // zero.
                    r = (r * 255 + a / 2) / a;
                    g = (g * 255 + a / 2) / a;
                    b = (b * 255 + a / 2) / a;
                }
            }
            *rgb++ = static_cast<char>(r);
            *rgb++ = static_cast<char>(g);
            *rgb++ = static_cast<char>(b);
            if (has_alpha)
                image.alpha[static_cast<size_t>(y) * w + x] = static_cast<char>(a);
        }
    }
    if (opaque)
        image.alpha.clear();
}

}  // namespace

Picture Picture::Decode(std::string_view bytes) {
    Picture pic;
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
        if (PngRows(bytes, pic.m_image))
            return pic;
        PngReader reader{bytes};
        cairo_surface_t* s = cairo_image_surface_create_from_png_stream(&PngReader::Read, &reader);
        cairo_format_t format = cairo_image_surface_get_format(s);
        // cairo reports failure through the surface's status, not a null pointer, so the surface
        // is destroyed either way. Other pixel formats leave the picture invalid, since
        // FromSurface reads 32-bit pixels with 8-bit channels.
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS &&
            (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24)) {
            cairo_surface_flush(s);
            FromSurface(s, pic.m_image);
        }
        cairo_surface_destroy(s);
        return pic;
    }
    int w = 0, h = 0, components = 0;
    if (!JpegSize(bytes, w, h, components) || w > 20000 || h > 20000)
        return pic;
    pic.m_image.width = w;
    pic.m_image.height = h;
    pic.m_image.components = components;
    pic.m_image.jpeg = true;
    pic.m_image.data.assign(bytes.data(), bytes.size());
    return pic;
}

void Picture::Paint(PdfWriter& out, int image, double x, double y, double w, double h, bool stretch,
                    bool keep_aspect, bool center) const {
    if (!Valid())
        return;
    const int width = m_image.width, height = m_image.height;
    double sx = 0.75, sy = 0.75;  // 96 pixels to the inch, 72 points
    if (stretch) {
        sx = w / width;
        sy = h / height;
        // The smaller factor keeps the whole picture inside the box: 200 x 100 pixels in 300 x 300
        // points gives 1.5 and 3, so it is drawn 300 x 150.
        if (keep_aspect)
            sx = sy = std::min(sx, sy);
    }
    double dw = width * sx, dh = height * sy;
    // A picture larger than its box gets a negative offset here, so clipping trims both sides
    // equally.
    double dx = center ? (w - dw) / 2 : 0, dy = center ? (h - dh) / 2 : 0;
    out.DrawImage(image, x + dx, y + dy, dw, dh, x, y, w, h);
}

}  // namespace fw::report
