#include "office/png_writer.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace office {
namespace {

void PutU32(QByteArray& out, uint32_t v) {
  const char bytes[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  out.append(bytes, 4);
}

// One chunk: length, type, data, and the CRC over type and data.
void PutChunk(QByteArray& out, const char (&type)[5], const char* data, uint32_t size) {
  PutU32(out, size);
  out.append(type, 4);
  if (size) out.append(data, size);
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
  if (size) crc = crc32(crc, reinterpret_cast<const Bytef*>(data), size);
  PutU32(out, uint32_t(crc));
}

struct Layout {
  QImage::Format format;
  int color_type;  // PNG colour type: 0 grey, 2 RGB, 6 RGBA
  int channels;
};

Layout LayoutFor(const QImage& image) {
  if (image.format() == QImage::Format_Grayscale8) return {QImage::Format_Grayscale8, 0, 1};
  if (image.hasAlphaChannel()) return {QImage::Format_RGBA8888, 6, 4};
  return {QImage::Format_RGB888, 2, 3};
}

// The deflated scanlines, each led by its filter byte; empty when zlib fails.
QByteArray DeflatedRows(const QImage& pixels, int channels) {
  const size_t row_bytes = size_t(pixels.width()) * size_t(channels);
  z_stream z{};
  if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) return {};
  const uint64_t raw = uint64_t(pixels.height()) * (row_bytes + 1);
  QByteArray out;
  out.resize(qsizetype(deflateBound(&z, uLong(raw))));
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = uInt(out.size());
  std::vector<unsigned char> line(row_bytes + 1);
  line[0] = 1;  // Sub: each byte less the same channel of the pixel before
  bool ok = true;
  for (int y = 0; ok && y < pixels.height(); ++y) {
    const unsigned char* row = pixels.constScanLine(y);
    unsigned char* filtered = line.data() + 1;
    std::memcpy(filtered, row, size_t(channels));
    for (size_t i = size_t(channels); i < row_bytes; ++i) filtered[i] = uint8_t(row[i] - row[i - channels]);
    z.next_in = line.data();
    z.avail_in = uInt(line.size());
    const int flush = y + 1 == pixels.height() ? Z_FINISH : Z_NO_FLUSH;
    while (ok && (z.avail_in > 0 || flush == Z_FINISH)) {
      if (z.avail_out == 0) {  // the bound is a single call's: grow if the stream needs more
        const qsizetype used = out.size();
        out.resize(used * 2);
        z.next_out = reinterpret_cast<Bytef*>(out.data()) + used;
        z.avail_out = uInt(out.size() - used);
      }
      const int rc = deflate(&z, flush);
      if (rc == Z_STREAM_END) break;
      ok = rc == Z_OK || (rc == Z_BUF_ERROR && z.avail_out == 0);
    }
  }
  const qsizetype written = qsizetype(z.total_out);
  deflateEnd(&z);
  if (!ok) return {};
  out.resize(written);
  return out;
}

}  // namespace

QByteArray EncodePng(const QImage& image) {
  if (image.isNull()) return {};
  const Layout layout = LayoutFor(image);
  // zlib counts in 32-bit units: a row must fit, and the IDAT chunk's length too.
  const uint64_t raw = uint64_t(image.height()) * (uint64_t(image.width()) * uint64_t(layout.channels) + 1);
  if (raw > uint64_t(std::numeric_limits<int32_t>::max())) return {};
  const QImage pixels = image.convertToFormat(layout.format);
  if (pixels.isNull()) return {};
  const QByteArray idat = DeflatedRows(pixels, layout.channels);
  if (idat.isEmpty() || uint64_t(idat.size()) > uint64_t(std::numeric_limits<int32_t>::max())) return {};

  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  png.reserve(idat.size() + 64);
  QByteArray header;
  PutU32(header, uint32_t(pixels.width()));
  PutU32(header, uint32_t(pixels.height()));
  header.append(char(8));                 // bits per channel
  header.append(char(layout.color_type));
  header.append(3, '\0');                 // deflate, adaptive filtering, no interlace
  PutChunk(png, "IHDR", header.constData(), uint32_t(header.size()));
  if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
    QByteArray phys;
    PutU32(phys, uint32_t(image.dotsPerMeterX()));
    PutU32(phys, uint32_t(image.dotsPerMeterY()));
    phys.append(char(1));  // the unit is the metre
    PutChunk(png, "pHYs", phys.constData(), uint32_t(phys.size()));
  }
  PutChunk(png, "IDAT", idat.constData(), uint32_t(idat.size()));
  PutChunk(png, "IEND", nullptr, 0);
  return png;
}

}  // namespace office
