/*
 * Reads bitmap files into in-memory bitmaps and writes them back. Reading checks the headers, the
 * colour table and the row extent against the file size before any row is touched, then takes one
 * of three paths: OpenCV for run-length data, ReadMasked for 16 and 32 bits, and a row copy for
 * the rest. The result is stored bottom-up whatever the file's order. Writing first reduces 32-bit
 * and deep pictures to 24 bits.
 */
#include "rastio/bmp_codec.h"

#include "rastio/cv_codec.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <bit>
#include <cstring>

namespace rastio {

namespace {

constexpr size_t kFileHeaderSize = 14;

// Position and width of a colour channel in a BI_BITFIELDS mask.
struct Channel {
  uint32_t mask;
  int shift;
  int bits;
  // Scales the channel to 0..255 with rounding: in a 5-bit channel 31 gives 255 and 16 gives (16 x
  // 255 + 15) / 31 = 132. The product is taken in 64 bits because a wide mask would overflow 32.
  // An absent channel reads as 0, which also avoids dividing by zero.
  uint8_t Expand(uint32_t pixel) const {
    if (mask == 0) return 0;
    const uint32_t v = (pixel & mask) >> shift;
    const uint32_t max = (bits >= 32) ? 0xFFFFFFFFu : ((1u << bits) - 1u);
    return uint8_t((uint64_t(v) * 255u + max / 2) / max);
  }
};

Channel ChannelOf(uint32_t mask) {
  // A zero mask would give a shift of 32, which is undefined for a 32-bit value. For 0x03E0 the
  // result is shift 5 and 5 bits.
  if (mask == 0) return {0, 0, 0};
  const int shift = std::countr_zero(mask);
  return {mask, shift, std::popcount(mask)};
}

// 16- and 32-bit pixels through their channel masks into a 24-bit bitmap.
DibPtr ReadMasked(const uint8_t* rows, uint64_t stride, int64_t width, int64_t height, bool topDown,
                  uint16_t bitCount, const uint32_t masks[3]) {
  DibPtr dib = AllocDib(width, height, 24);
  const auto l = dib_layout::LayoutOf(*dib);
  const Channel r = ChannelOf(masks[0]), g = ChannelOf(masks[1]), b = ChannelOf(masks[2]);
  for (int64_t y = 0; y < height; ++y) {
    // The output is bottom-up, so a top-down file is read from its last row.
    const uint8_t* in = rows + uint64_t(topDown ? height - 1 - y : y) * stride;
    uint8_t* out = PixelsOf(dib.get(), l) + uint64_t(y) * l.stride;
    for (int64_t x = 0; x < width; ++x) {
      const uint32_t p = bitCount == 16 ? ReadLe16(in + 2 * x) : ReadLe32(in + 4 * x);
      out[3 * x] = b.Expand(p);
      out[3 * x + 1] = g.Expand(p);
      out[3 * x + 2] = r.Expand(p);
    }
  }
  return dib;
}

// Run-length files are rare; OpenCV's reader handles them into a 24-bit picture.
DibPtr ReadThroughOpenCv(ByteView file) {
  const cv::Mat img = OpenCvDecode(file, cv::IMREAD_COLOR);
  if (img.empty()) Fail("The run-length bitmap could not be decoded; the file is damaged.");
  DibPtr dib = AllocDib(img.cols, img.rows, 24);
  const auto l = dib_layout::LayoutOf(*dib);
  for (int y = 0; y < img.rows; ++y) {
    // OpenCV's row 0 is the top one and goes to the last stored row.
    std::memcpy(PixelsOf(dib.get(), l) + uint64_t(img.rows - 1 - y) * l.stride, img.ptr(y), size_t(img.cols) * 3);
  }
  return dib;
}

}  // namespace

bool LooksLikeBmp(ByteView file) { return file.size() >= 2 && file[0] == 'B' && file[1] == 'M'; }

DibPtr ReadBmp(ByteView file) {
  // These 54 bytes cover every fixed header field read below.
  if (file.size() < kFileHeaderSize + 40 || !LooksLikeBmp(file)) Fail("The bitmap file is truncated.");
  const uint8_t* p = file.data();
  const uint32_t pixelOffset = ReadLe32(p + 10);
  const uint8_t* ih = p + kFileHeaderSize;
  const uint32_t headerSize = ReadLe32(ih);
  if (headerSize < 40 || headerSize > dib_layout::kMaxHeaderSize || kFileHeaderSize + headerSize > file.size()) {
    Fail("The bitmap header is not supported or truncated.");
  }
  const int64_t width = int32_t(ReadLe32(ih + 4));
  const int64_t rawHeight = int32_t(ReadLe32(ih + 8));
  const uint16_t bitCount = ReadLe16(ih + 14);
  const uint32_t compression = ReadLe32(ih + 16);
  const uint32_t clrUsed = ReadLe32(ih + 32);
  const bool topDown = rawHeight < 0;
  // Held in 64 bits, so even the smallest 32-bit height can be negated.
  const int64_t height = topDown ? -rawHeight : rawHeight;

  CheckPictureSize(width, height);
  // Run-length rows have no fixed length, so this branch comes before the stride and size checks.
  if (compression == BI_RLE8 || compression == BI_RLE4) return ReadThroughOpenCv(file);
  const bool masked = compression == BI_BITFIELDS && (bitCount == 16 || bitCount == 32);
  if (!(compression == BI_RGB || masked) ||
      !(bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 || bitCount == 32)) {
    Fail("This bitmap form (" + std::to_string(bitCount) + " bits, compression " + std::to_string(compression) +
         ") is not supported.");
  }

  // Masks follow a 40-byte header for BI_BITFIELDS, or sit inside a larger header.
  uint64_t tableAt = kFileHeaderSize + headerSize;
  uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};  // 16-bit BI_RGB is 5-5-5
  if (bitCount == 32) {
    masks[0] = 0x00FF0000;
    masks[1] = 0x0000FF00;
    masks[2] = 0x000000FF;
  }
  if (masked) {
    // The masks start at byte 54 in both layouts. Only behind a 40-byte header are they extra
    // data, which moves the colour table on by 12 bytes.
    const uint64_t at = kFileHeaderSize + 40;
    if (at + 12 > file.size()) Fail("The bitmap's colour masks are truncated.");
    for (int i = 0; i < 3; ++i) masks[i] = ReadLe32(p + at + 4 * i);
    if (headerSize == 40) tableAt += 12;
  }

  const uint32_t tableCount = dib_layout::ColourTableCount(bitCount);
  // A count of 0 means a full table, and one above the form's maximum is treated the same way.
  const uint32_t entries = (clrUsed == 0 || clrUsed > tableCount) ? tableCount : clrUsed;
  if (tableAt + uint64_t(entries) * 4 > file.size()) Fail("The bitmap's colour table is truncated.");

  // Rows as this file lays them out (16 bits is a file form only, not a bitmap form).
  const uint64_t stride = (uint64_t(width) * bitCount + 31) / 32 * 4;
  const uint64_t rowsBytes = stride * uint64_t(height);
  uint64_t rowsAt = pixelOffset;
  // An offset that points into the headers or past the end is replaced by the first byte after the
  // colour table.
  if (rowsAt < tableAt + uint64_t(entries) * 4 || rowsAt > file.size()) rowsAt = tableAt + uint64_t(entries) * 4;
  // Subtracting keeps the comparison from overflowing; rowsAt is at most the file size by now.
  if (rowsBytes > file.size() - rowsAt) Fail("The bitmap file is truncated: its rows are incomplete.");
  const uint8_t* rows = p + rowsAt;

  if (bitCount == 16 || bitCount == 32) return ReadMasked(rows, stride, width, height, topDown, bitCount, masks);

  DibPtr dib = AllocDib(width, height, bitCount);
  const auto l = dib_layout::LayoutOf(*dib);
  if (entries > 0) std::memcpy(PaletteOf(dib.get()), p + tableAt, size_t(entries) * 4);
  for (uint32_t i = 0; i < tableCount; ++i) PaletteOf(dib.get())[i].rgbReserved = 0;
  for (int64_t y = 0; y < height; ++y) {
    // Copies whole file rows, padding included, so the bitmap's stride must be no smaller than the
    // file's.
    std::memcpy(PixelsOf(dib.get(), l) + uint64_t(y) * l.stride, rows + uint64_t(topDown ? height - 1 - y : y) * stride,
                size_t(stride));
  }
  return dib;
}

// Returns null when the picture can be written as it is; the caller then uses its own bitmap.
DibPtr To24BitIfNeeded(const BITMAPINFOHEADER* dib) {
  const auto in = CheckedLayout(dib);
  const uint16_t bc = dib->biBitCount;
  if (bc != 32 && !dib_layout::IsDeepBitCount(bc)) return nullptr;
  DibPtr out = AllocDib(dib->biWidth, dib->biHeight, 24);
  const auto ol = dib_layout::LayoutOf(*out);
  out->biXPelsPerMeter = dib->biXPelsPerMeter;
  out->biYPelsPerMeter = dib->biYPelsPerMeter;
  // Deep samples keep their top 8 bits: the shift is 2, 4 or 8 for 30, 36 or 48 bits, so 4095 at
  // 36 bits becomes 255. It is not used for 32 bits.
  const int shift = int(bc / 3) - 8;
  for (int32_t y = 0; y < dib->biHeight; ++y) {
    const uint8_t* s = PixelsOf(dib, in) + uint64_t(y) * in.stride;
    uint8_t* d = PixelsOf(out.get(), ol) + uint64_t(y) * ol.stride;
    for (int32_t x = 0; x < dib->biWidth; ++x) {
      for (int c = 0; c < 3; ++c) {
        // A deep pixel takes 6 bytes, one 16-bit word per colour; of a 32-bit pixel the fourth
        // byte is dropped.
        d[3 * x + c] = bc == 32 ? s[4 * x + c] : uint8_t(ReadLe16(s + 6 * x + 2 * c) >> shift);
      }
    }
  }
  return out;
}

Bytes WriteBmp(const BITMAPINFOHEADER* dib) {
  DibPtr converted = To24BitIfNeeded(dib);
  // src may point into converted, which therefore has to live until the rows are copied.
  const BITMAPINFOHEADER* src = converted ? converted.get() : dib;
  const auto l = CheckedLayout(src);
  const uint32_t table = dib_layout::ColourTableBytes(src->biBitCount);
  const uint64_t fileSize = kFileHeaderSize + 40 + table + l.pixelBytes;
  // The header stores the file size in 32 bits, so a larger one would be cut off silently.
  if (fileSize > UINT32_MAX) Fail("The picture is too large for a bitmap file (4 GB at most).");
  Bytes out;
  out.reserve(size_t(fileSize));
  out.push_back('B');
  out.push_back('M');
  AppendLe32(out, uint32_t(fileSize));
  AppendLe32(out, 0);
  AppendLe32(out, uint32_t(kFileHeaderSize + 40 + table));
  // A copy, so the caller's header stays as it is. The source header may be longer than 40 bytes;
  // the file gets the first 40, and the size field is set to match.
  BITMAPINFOHEADER h = *src;
  h.biSize = 40;
  h.biCompression = BI_RGB;
  h.biSizeImage = uint32_t(l.pixelBytes);
  if (table == 0) h.biClrUsed = h.biClrImportant = 0;
  const auto* hb = reinterpret_cast<const uint8_t*>(&h);
  out.insert(out.end(), hb, hb + 40);
  const auto* tb = reinterpret_cast<const uint8_t*>(PaletteOf(src));
  out.insert(out.end(), tb, tb + table);
  const uint8_t* rows = PixelsOf(src, l);
  out.insert(out.end(), rows, rows + l.pixelBytes);
  return out;
}

}  // namespace rastio
