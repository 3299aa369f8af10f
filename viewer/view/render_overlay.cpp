/*
 * Turns the picture into a form the painter takes, draws it and then the overlay onto a top-down
 * canvas, and copies the canvas into a new bottom-up Dib. An empty Dib is the result of each
 * failing step.
 */
#include "view/render_overlay.h"

#include <QImage>
#include <QPainter>
#include <cstring>

#include "view/view_paint.h"

namespace kestrix {

namespace {

// A form the painter can take, or empty.
Dib Drawable(const Dib& picture) {
  if (DibIsDeep(picture)) return Dib48To24(picture);
  if (!WrapDibRows(picture).isNull()) return picture.clone();
  Dib copy = picture.clone();
  if (!copy || !DibConvertBitCount(copy, 24)) return {};
  return copy;
}

}  // namespace

Dib RenderPictureWithOverlay(const Dib& picture, const OverlayOptions& options, const OverlayDraw& draw) {
  if (picture.empty()) return {};
  const Dib source = Drawable(picture);
  if (!source) return {};
  const int width = int(picture.width()), height = int(picture.height());
  QImage canvas(width, height, QImage::Format_BGR888);
  if (canvas.isNull()) return {};
  {
    // The painter's scope ends before the canvas is read, so painting is finished by then.
    QPainter painter(&canvas);
    DrawDibPart(painter, source, RECT{0, 0, width, height}, QRect(0, 0, width, height));
    if (draw) draw(painter, options);
  }
  // The picture's header: its two pels-per-metre words stay.
  Dib out = DibAllocateLike(picture, size_t(width), size_t(height), 24);
  if (!out) return {};
  BITMAPINFOHEADER& h = out.header();
  h.biPlanes = 1;
  h.biCompression = 0;
  h.biClrUsed = 0;
  h.biClrImportant = 0;
  // The copy below writes width * 3 bytes a row and leaves the padding up to the stride untouched.
  ZeroRowPadding(out);
  uint8_t* bits = DibGetBits(out);
  const size_t stride = DibStride(out);
  // Canvas row 0 goes to the last stored row. Format_BGR888 already has the Dib's byte order, so
  // whole rows can be copied.
  for (int y = 0; y < height; ++y)
    std::memcpy(bits + size_t(height - 1 - y) * stride, canvas.constScanLine(y), size_t(width) * 3);
  return out;
}

}  // namespace kestrix
