#pragma once
// A picture from a layout or a field (PNG or JPEG bytes), ready to draw.
// JPEG data goes into the PDF as it is, without decoding; anything else that
// is not a PNG is not drawn (a foreign picture never fails a render).

#include <string_view>

#include "framework/report/pdf_writer.h"

namespace fw::report {

class Picture {
public:
    static Picture Decode(std::string_view bytes);

    bool Valid() const { return m_image.width > 0 && m_image.height > 0; }
    int Width() const { return m_image.width; }
    int Height() const { return m_image.height; }
    const PdfImage& Image() const { return m_image; }

    //! Draws the picture the writer holds as `image` into the box (points):
    //! natural size (96 pixels to the inch) and clipped, or scaled to the box,
    //! keeping proportions or not; top-left or centred.
    void Paint(PdfWriter& out, int image, double x, double y, double w, double h, bool stretch, bool keep_aspect,
               bool center) const;

private:
    PdfImage m_image;
};

}  // namespace fw::report
