/*
 * Builds small pictures in memory and reads or writes their stored pixels directly. Blank lays out
 * one zeroed block of header, colour table and rows; the other builders start from it and fill in
 * the table or pixels. Rows count from the start of the pixel data, so y 0 is the bottom image row
 * of a bottom-up picture. Callers keep x, y and channel inside the picture, since the accessors go
 * straight to the computed address.
 */
#include "dib_fixtures.h"

#include <cstdlib>
#include <cstring>

#include "dib_pixels.h"
#include "imaging/picture_block_pool.h"

namespace kestrix::fixtures {

Dib Blank(int width, int height, int bitCount) {
  const dib_layout::Layout l = dib_layout::LayoutOf(40, width, height, uint32_t(bitCount));
  // Depths of 9 to 16 bits get two bytes per pixel: 5 pixels at 12 bits take 10 bytes, padded to
  // 12.
  const size_t stride = bitCount >= 9 && bitCount <= 16 ? size_t(dib_layout::Stride(int64_t(width) * 2, 8))
                                                        : size_t(l.stride);
  const size_t bytes = 40 + dib_layout::ColourTableBytes(uint32_t(bitCount)) + stride * size_t(height);
  Dib dib = Dib::allocate(bytes);
  std::memset(dib.data(), 0, bytes);
  BITMAPINFOHEADER h = dib_layout::MakeHeader(width, height, uint16_t(bitCount));
  std::memcpy(dib.data(), &h, sizeof h);
  return Dib::adopt(dib.release());
}

// The first row sets the width, so `rows` needs at least one row and none longer than the first; a
// shorter row ends in zeros.
Dib Grey8(const std::vector<std::vector<uint8_t>>& rows) {
  Dib dib = Blank(int(rows.front().size()), int(rows.size()), 8);
  GreyRamp(dib);
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) SetByte(dib, int(x), int(y), 0, rows[y][x]);
  return dib;
}

Dib Grey8Filled(int width, int height, uint8_t value) {
  Dib dib = Blank(width, height, 8);
  GreyRamp(dib);
  for (int y = 0; y < height; ++y) std::memset(DibGetBits(dib) + size_t(y) * DibStride(dib), value, size_t(width));
  return dib;
}

Dib Rgb24Filled(int width, int height, uint8_t blue, uint8_t green, uint8_t red) {
  Dib dib = Blank(width, height, 24);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      SetByte(dib, x, y, 0, blue);
      SetByte(dib, x, y, 1, green);
      SetByte(dib, x, y, 2, red);
    }
  return dib;
}

static uint8_t* At(const Dib& dib, int, int y) {
  return const_cast<uint8_t*>(DibGetBits(dib)) + size_t(y) * DibStride(dib);
}

uint8_t Byte(const Dib& dib, int x, int y, int channel) {
  return At(dib, x, y)[size_t(x) * pixels::PixelBytes(dib.bitCount()) + size_t(channel)];
}
void SetByte(Dib& dib, int x, int y, int channel, uint8_t value) {
  At(dib, x, y)[size_t(x) * pixels::PixelBytes(dib.bitCount()) + size_t(channel)] = value;
}
unsigned Index(const Dib& dib, int x, int y) { return pixels::IndexAt(At(dib, x, y), dib.bitCount(), size_t(x)); }
void SetIndex(Dib& dib, int x, int y, unsigned index) {
  pixels::SetIndex(At(dib, x, y), dib.bitCount(), size_t(x), index);
}
uint16_t Sample(const Dib& dib, int x, int y, int channel) {
  // A deep pixel is three two-byte samples: x 2, channel 1 starts at byte 2 * 6 + 2 = 14.
  return pixels::ReadSample(At(dib, x, y) + size_t(x) * 6 + size_t(channel) * 2);
}
void SetSample(Dib& dib, int x, int y, int channel, uint16_t value) {
  pixels::WriteSample(At(dib, x, y) + size_t(x) * 6 + size_t(channel) * 2, value);
}
void SetColour(Dib& dib, unsigned index, uint8_t blue, uint8_t green, uint8_t red) {
  DibColours(dib)[index] = RGBQUAD{blue, green, red, 0};
}
void GreyRamp(Dib& dib) {
  for (unsigned i = 0; i < DibPaletteCount(dib); ++i) {
    // Two entries give 0 and 255, 16 give steps of 17, and 256 give each index its own value.
    const uint8_t v = uint8_t(i * 255 / (DibPaletteCount(dib) - 1));
    SetColour(dib, i, v, v, v);
  }
}

std::vector<uint8_t> Pixels(const Dib& dib) {
  std::vector<uint8_t> out;
  // Rounds up to whole bytes: 3 pixels of 4 bits give 2 bytes, the unused half included.
  const size_t rowBytes = (dib.width() * size_t(dib_layout::StoredBitsPerPixel(uint32_t(dib.bitCount()))) + 7) / 8;
  for (size_t y = 0; y < dib.height(); ++y) {
    const uint8_t* r = DibGetBits(dib) + y * DibStride(dib);
    out.insert(out.end(), r, r + rowBytes);
  }
  return out;
}

void Noise(Dib& dib, uint32_t seed) {
  uint8_t* bits = DibGetBits(dib);
  const size_t bytes = DibStride(dib) * dib.height();
  for (size_t i = 0; i < bytes; ++i) {
    // Takes the top byte because the low bits of such a generator repeat quickly. Deep samples
    // filled this way can exceed their form's range.
    seed = seed * 1664525u + 1013904223u;
    bits[i] = uint8_t(seed >> 24);
  }
}

const void* DirtyPooledBlock(size_t bytes) {
  PictureBlockPool& pool = PictureBlockPool::Shared();
  pool.Clear();
  void* block = std::malloc(bytes);
  std::memset(block, 0xA5, bytes);
  // The pool holds the block from here on; the returned pointer serves for comparing addresses,
  // not for freeing.
  pool.Give(block, bytes);
  return block;
}

}  // namespace kestrix::fixtures
