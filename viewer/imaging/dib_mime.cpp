/*
 * Wraps a picture as a bitmap file plus an image for the clipboard, and on paste takes the file
 * header off again and hands the packed bitmap to its reader, so both directions must agree on the
 * 14 header bytes.
 */
#include "imaging/dib_mime.h"

#include <QImage>
#include <QMimeData>
#include <cstdint>
#include <cstring>

#include "bitmap_preview.h"
#include "imaging/packed_dib.h"

namespace kestrix {

namespace {

const QString& BmpMime() {
  static const QString type = QStringLiteral("image/bmp");
  return type;
}

}  // namespace

QMimeData* DibToClipboardMime(const Dib& dib) {
  auto* mime = new QMimeData;
  if (dib.empty()) return mime;
  const uint64_t fileSize = uint64_t(kBmpFileHeaderSize) + dib.size();
  if (fileSize <= UINT32_MAX) {
    const auto size = uint32_t(fileSize);
    // The rows start after the file header, the info header and the colour table. The reserved
    // bytes 6 to 9 keep the zeros the array was filled with.
    const auto bitsOffset = uint32_t(kBmpFileHeaderSize + dib.header().biSize + DibPaletteBytes(dib));
    QByteArray file(kBmpFileHeaderSize, '\0');
    file[0] = 'B';
    file[1] = 'M';
    std::memcpy(file.data() + 2, &size, 4);
    std::memcpy(file.data() + 10, &bitsOffset, 4);
    file.append(reinterpret_cast<const char*>(dib.data()), qsizetype(dib.size()));
    mime->setData(BmpMime(), file);
  }
  const QImage image = DibToQImage(dib);
  if (!image.isNull()) mime->setImageData(image);
  return mime;
}

QByteArray ClipboardPackedDib(const QMimeData* data) {
  if (!data || !data->hasFormat(BmpMime())) return {};
  const QByteArray file = data->data(BmpMime());
  // A file of just the header carries no bitmap, hence <=.
  if (file.size() <= kBmpFileHeaderSize || !file.startsWith("BM")) return {};
  return file.mid(kBmpFileHeaderSize);
}

Dib DibFromClipboardBlock(const QByteArray& packed) {
  if (packed.size() < qsizetype(sizeof(BITMAPINFOHEADER))) return {};
  BITMAPINFOHEADER header;
  // Copied out because the array's bytes need not be aligned for the struct.
  std::memcpy(&header, packed.constData(), sizeof header);
  if (header.biWidth <= 0 || header.biHeight == 0) return {};
  // The bitmap reader takes every form (top-down rows, palettes, bit fields, RLE, 32
  // bits) and checks the block against its header; it answers 24 bits bottom-up.
  return DibFromPackedDib(reinterpret_cast<const uint8_t*>(packed.constData()), size_t(packed.size()));
}

}  // namespace kestrix
