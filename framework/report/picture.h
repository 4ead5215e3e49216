#pragma once
// A picture from a layout or a field (PNG or JPEG bytes), ready to draw.
// JPEG data goes into the PDF as it is, without decoding; anything else that
// is not a PNG is not drawn (a foreign picture never fails a render).

#include <memory>
#include <string_view>

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace fw::report {

class Picture {
public:
    static Picture Decode(std::string_view bytes);

    bool Valid() const { return m_surface != nullptr; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    //! Draws into the box (points): natural size (96 pixels to the inch) and
    //! clipped, or scaled to the box, keeping proportions or not; top-left or centred.
    void Paint(cairo_t* cr, double x, double y, double w, double h, bool stretch, bool keep_aspect, bool center) const;

private:
    struct SurfaceDeleter {
        void operator()(cairo_surface_t* s) const;
    };
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> m_surface;
    int m_width = 0, m_height = 0;  //!< pixels
};

}  // namespace fw::report
