/*
 * Reads a picture file with the reader that its suffix and the edition select, keeps it as one Dib
 * and paints it fitted into the frame. A successful Load, like Clear, requests a repaint.
 * paintEvent then takes the target from FitRect and converts the Dib through DibToQImage anew each
 * time, so no converted copy has to be kept in step with image_.
 */
#include "bitmap_preview.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <cstring>

#include "imaging/fits_files.h"
#include "imaging/picture_readers.h"
#include "imaging/ser_reader.h"
#include "rastio/rastio.h"

using kestrix::Dib;
using kestrix::Edition;

namespace {

Dib OpenWithRastio(const std::string& path) {
  ImageInfo info{};
  info.formatOptions[10] = 1;  // the picture only: no metadata, no measurements
  Dib dib = Dib::adopt(Rastio_Open(path.c_str(), &info));
  // DibToQImage gives a null image for deep pictures, so they are reduced to 24 bits here.
  if (kestrix::DibIsDeep(dib)) dib = kestrix::Dib48To24(dib);
  return dib;
}

// The suffix is compared in lower case, so .FITS and .fits take the same reader. Each special
// suffix counts in its own edition only: a tft file in the astronomy edition goes to Rastio, as
// does a ser file elsewhere.
Dib ReadPreview(const QString& path, Edition edition) {
  const std::string local = path.toStdString();
  const QString suffix = QFileInfo(path).suffix().toLower();
  if (edition == Edition::kAstronomy) {
    if (suffix == QLatin1String("ser")) return kestrix::SerReadFirstFrame(local);
    if (suffix == QLatin1String("fits") || suffix == QLatin1String("fit")) return kestrix::OpenFitsImage(local);
  } else if (suffix == QLatin1String("tft")) {
    return kestrix::ReadDibFile(local);
  }
  return OpenWithRastio(local);
}

}  // namespace

CBitmapPreview::CBitmapPreview(Edition edition, QWidget* parent) : QFrame(parent), edition_(edition) {}

bool CBitmapPreview::Load(const QString& path) {
  // Released before the read, so the old and new pictures are not held in memory together.
  image_.reset();
  Dib dib = ReadPreview(path, edition_);
  if (dib.empty() || dib.width() == 0 || dib.height() == 0) return false;
  image_ = std::move(dib);
  update();
  return true;
}

void CBitmapPreview::Clear() {
  image_.reset();
  update();
}

QRect CBitmapPreview::FitRect(int clientWidth, int clientHeight, int imageWidth, int imageHeight) {
  if (clientWidth <= 2 || clientHeight <= 2 || imageWidth <= 0 || imageHeight <= 0) return {};
  const int64_t cw = clientWidth, ch = clientHeight, iw = imageWidth, ih = imageHeight;
  // Cross-multiplying in 64 bits compares the aspects without rounding or int overflow. A 400 x
  // 100 picture in a 200 x 100 box gives 40000 > 20000, so h = 100 * 200 / 400 = 50 and the result
  // is QRect(1, 25, 198, 50).
  if (iw * ch > ih * cw) {  // relatively wider than the box: full width
    const int h = int(ih * cw / iw);
    return QRect(1, int((ch - h) / 2), clientWidth - 2, h);
  }
  // A 100 x 200 picture in a 200 x 100 box gets w = 100 * 100 / 200 = 50 and lands at QRect(75, 1,
  // 50, 98).
  const int w = int(iw * ch / ih);
  return QRect(int((cw - w) / 2), 1, w, clientHeight - 2);
}

QImage DibToQImage(const Dib& dib) {
  if (dib.empty()) return {};
  const int w = int(dib.width()), h = int(dib.height()), bits = dib.bitCount();
  const size_t stride = kestrix::DibStride(dib);
  const uint8_t* rows = kestrix::DibGetBits(dib);
  if (bits == 24 || bits == 32) {
    const QImage::Format format = bits == 24 ? QImage::Format_BGR888 : QImage::Format_RGB32;
    // Wraps the rows without copying; mirrored() makes the top-down copy.
    return QImage(rows, w, h, qsizetype(stride), format).mirrored();
  }
  if (bits != 1 && bits != 4 && bits != 8) return {};
  QImage image(w, h, QImage::Format_RGB32);
  const RGBQUAD* colours = kestrix::DibColours(dib);
  const int count = kestrix::DibPaletteCount(dib);
  for (int y = 0; y < h; ++y) {
    // The Dib stores its bottom row first, so y = 0 reads row h - 1.
    const uint8_t* row = rows + size_t(h - 1 - y) * stride;
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int bit = x * bits;
      // The leftmost pixel sits in a byte's highest bits. With 4 bits, x = 2 starts at bit 8: byte
      // 1, shift 4, mask 15; x = 3 takes the same byte with shift 0.
      const int index = (row[bit / 8] >> (8 - bits - bit % 8)) & ((1 << bits) - 1);
      // An index beyond the palette becomes black instead of reading past the table.
      const RGBQUAD c = index < count ? colours[index] : RGBQUAD{};
      out[x] = qRgb(c.rgbRed, c.rgbGreen, c.rgbBlue);
    }
  }
  return image;
}

void CBitmapPreview::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect client = rect();
  painter.fillRect(client.adjusted(1, 1, -1, -1), Qt::white);
  painter.setPen(QPen(Qt::black, 0));
  painter.drawRect(client.adjusted(0, 0, -1, -1));
  const QRect target = image_.empty() ? QRect() : FitRect(width(), height(), ImageWidth(), ImageHeight());
  // Besides the empty rectangle, this turns away one whose scaled side rounded down to 0.
  if (target.isValid()) {
    // Nearest-neighbour scaling, as the screen shows pixels elsewhere in the viewer.
    painter.drawImage(target, DibToQImage(image_));
    return;
  }
  painter.setPen(QPen(Qt::blue, 2));
  const QRect inner = client.adjusted(1, 1, -2, -2);
  painter.drawLine(inner.topLeft(), inner.bottomRight());
  painter.drawLine(inner.topRight(), inner.bottomLeft());
}
