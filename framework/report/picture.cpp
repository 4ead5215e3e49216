#include "framework/report/picture.h"

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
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
        if (self->data.size() - self->pos < length)
            return CAIRO_STATUS_READ_ERROR;
        std::memcpy(out, self->data.data() + self->pos, length);
        self->pos += length;
        return CAIRO_STATUS_SUCCESS;
    }
};

//! Width and height from a JPEG's start-of-frame marker; false when there is none.
bool JpegSize(std::string_view d, int& width, int& height) {
    auto byte = [&](size_t i) { return static_cast<uint8_t>(d[i]); };
    if (d.size() < 4 || byte(0) != 0xFF || byte(1) != 0xD8)
        return false;
    size_t i = 2;
    while (i + 4 <= d.size()) {
        if (byte(i) != 0xFF)
            return false;
        uint8_t marker = byte(i + 1);
        if (marker == 0xFF) {
            ++i;
            continue;
        }
        size_t length = size_t(byte(i + 2)) << 8 | byte(i + 3);
        bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            if (i + 9 > d.size())
                return false;
            height = byte(i + 5) << 8 | byte(i + 6);
            width = byte(i + 7) << 8 | byte(i + 8);
            return width > 0 && height > 0;
        }
        if (length < 2)
            return false;
        i += 2 + length;
    }
    return false;
}

}  // namespace

void Picture::SurfaceDeleter::operator()(cairo_surface_t* s) const {
    cairo_surface_destroy(s);
}

Picture Picture::Decode(std::string_view bytes) {
    Picture pic;
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
        PngReader reader{bytes};
        cairo_surface_t* s = cairo_image_surface_create_from_png_stream(&PngReader::Read, &reader);
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
            cairo_surface_destroy(s);
            return pic;
        }
        pic.m_surface.reset(s);
        pic.m_width = cairo_image_surface_get_width(s);
        pic.m_height = cairo_image_surface_get_height(s);
        return pic;
    }
    int w = 0, h = 0;
    if (!JpegSize(bytes, w, h) || w > 20000 || h > 20000)
        return pic;
    // The PDF surface embeds the JPEG stream itself; the pixels stay unused.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    // cairo owns the copy from here and frees it with the surface.
    auto* copy = static_cast<unsigned char*>(std::malloc(bytes.size()));
    if (!copy) {
        cairo_surface_destroy(s);
        return pic;
    }
    std::memcpy(copy, bytes.data(), bytes.size());
    cairo_surface_set_mime_data(s, CAIRO_MIME_TYPE_JPEG, copy, bytes.size(), std::free, copy);
    pic.m_surface.reset(s);
    pic.m_width = w;
    pic.m_height = h;
    return pic;
}

void Picture::Paint(cairo_t* cr, double x, double y, double w, double h, bool stretch, bool keep_aspect,
                    bool center) const {
    if (!m_surface || m_width <= 0 || m_height <= 0)
        return;
    double sx = 0.75, sy = 0.75;  // 96 pixels to the inch, 72 points
    if (stretch) {
        sx = w / m_width;
        sy = h / m_height;
        if (keep_aspect)
            sx = sy = std::min(sx, sy);
    }
    double dw = m_width * sx, dh = m_height * sy;
    double dx = center ? (w - dw) / 2 : 0, dy = center ? (h - dh) / 2 : 0;
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    cairo_translate(cr, x + dx, y + dy);
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, m_surface.get(), 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
}

}  // namespace fw::report
