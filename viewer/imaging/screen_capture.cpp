/*
 * Turns a screen area, a widget or a Qt image into an uncompressed Dib with rows stored bottom-up.
 * A widget is reduced to its screen rectangle, the rectangle is clipped and grabbed as a pixmap,
 * and the resulting image goes through the same conversion that callers can use directly. Each
 * step that cannot go on answers an empty Dib, which the step before passes on.
 */
#include "screen_capture.h"

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cstring>

#include "dib_pixels.h"

namespace kestrix {
namespace {

// An indexed image of at most 16 colours fits 4-bit indexes. Formats not named here, greyscale and
// those with alpha among them, become 24-bit colour.
int BitCountOf(const QImage& image) {
  switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB: return 1;
    case QImage::Format_Indexed8: return image.colorCount() <= 16 ? 4 : 8;
    default: return 24;
  }
}

}  // namespace

Dib DibFromImage(const QImage& image) {
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return {};
  const int bits = BitCountOf(image);
  const dib_layout::Layout l =
      dib_layout::LayoutOf(sizeof(BITMAPINFOHEADER), image.width(), image.height(), uint32_t(bits));
  if (!l.valid) return {};
  Dib dib = Dib::allocate(size_t(l.blockSize));
  if (!dib) return dib;
  // Zeroing leaves palette entries beyond the image's colours black and the padding at the row
  // ends defined.
  std::memset(dib.data(), 0, dib.size());
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = image.width();
  h.biHeight = image.height();
  h.biPlanes = 1;
  h.biBitCount = uint16_t(bits);
  h.biCompression = BI_RGB;
  // BI_RGB allows an image size of 0, which stands in for a size that does not fit the 32-bit
  // field.
  h.biSizeImage = l.pixelBytes <= UINT32_MAX ? uint32_t(l.pixelBytes) : 0u;
  std::memcpy(dib.data(), &h, sizeof h);
  // The header must be in the block by now, since the stride, size and palette below are asked of
  // the adopted Dib.
  dib = Dib::adopt(dib.release());
  if (!dib) return dib;

  const size_t stride = DibStride(dib), height = dib.height(), width = dib.width();
  uint8_t* bits8 = DibGetBits(dib);
  if (RGBQUAD* table = DibColours(dib)) {
    QList<QRgb> colours = image.colorTable();
    // A one-bit image without a colour table gets black for 0 and white for 1.
    if (colours.isEmpty() && bits == 1) colours = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
    const unsigned count = std::min<unsigned>(unsigned(colours.size()), DibPaletteCount(dib));
    for (unsigned i = 0; i < count; ++i)
      table[i] = RGBQUAD{uint8_t(qBlue(colours[int(i)])), uint8_t(qGreen(colours[int(i)])),
                         uint8_t(qRed(colours[int(i)])), 0};
    for (size_t y = 0; y < height; ++y) {
      uint8_t* row = bits8 + (height - 1 - y) * stride;  // rows bottom-up
      for (size_t x = 0; x < width; ++x) {
        const unsigned index = unsigned(image.pixelIndex(int(x), int(y)));
        // A pixel may hold an index beyond the palette; it is capped at the last entry, so 20
        // becomes 15 with 16 entries.
        pixels::SetIndex(row, bits, x, std::min(index, unsigned(DibPaletteCount(dib)) - 1));
      }
    }
    return dib;
  }
  // RGB32 holds one QRgb per pixel, which is what allows the scan line to be read through a QRgb
  // pointer.
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  if (rgb.isNull()) return {};
  for (size_t y = 0; y < height; ++y) {
    const QRgb* src = reinterpret_cast<const QRgb*>(rgb.constScanLine(int(y)));
    uint8_t* row = bits8 + (height - 1 - y) * stride;
    for (size_t x = 0; x < width; ++x) {
      row[3 * x] = uint8_t(qBlue(src[x]));
      row[3 * x + 1] = uint8_t(qGreen(src[x]));
      row[3 * x + 2] = uint8_t(qRed(src[x]));
    }
  }
  return dib;
}

Dib GrabScreenRectToDib(const RECT& rect) {
  if (rect.right <= rect.left || rect.bottom <= rect.top) return {};
  if (qGuiApp == nullptr) return {};  // no application, no screen
  if (QGuiApplication::platformName() == QLatin1String("wayland")) return {};  // no screen reading there
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return {};
  const QRect desktop = primary->virtualGeometry();
  // RECT excludes its right and bottom edge while QRect's corner points are inclusive: left 10 and
  // right 30 give columns 10 to 29, 20 wide.
  const QRect wanted(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
  const QRect clipped = wanted.intersected(desktop);
  if (clipped.isEmpty()) return {};
  QScreen* screen = QGuiApplication::screenAt(clipped.topLeft());
  // The virtual desktop is a bounding box, so with screens of unequal size a point inside it may
  // lie on none of them.
  if (screen == nullptr) screen = primary;
  const QRect onScreen = clipped.intersected(screen->geometry());
  if (onScreen.isEmpty()) return {};
  // grabWindow counts from the screen's own corner: x 2000 on a screen that starts at 1920 is
  // passed as 80.
  const QPixmap shot = screen->grabWindow(0, onScreen.x() - screen->geometry().x(),
                                          onScreen.y() - screen->geometry().y(), onScreen.width(), onScreen.height());
  if (shot.isNull()) return {};
  return DibFromImage(shot.toImage());
}

Dib GrabWindowToDib(const QWidget* widget) {
  if (widget == nullptr || !widget->isVisible()) return {};
  const QPoint topLeft = widget->mapToGlobal(QPoint(0, 0));
  return GrabScreenRectToDib(
      RECT{topLeft.x(), topLeft.y(), topLeft.x() + widget->width(), topLeft.y() + widget->height()});
}

}  // namespace kestrix
