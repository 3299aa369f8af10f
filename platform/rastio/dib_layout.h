// The packed device-independent bitmap: one heap block holding a BITMAPINFOHEADER, a
// full colour table for the palette forms and the pixel rows, bottom-up and padded to
// 4 bytes. Rastio, pixwork and the viewer's image record all read this layout through
// the helpers below, so the rules live in one place.
//
// Forms by biBitCount: 1, 4, 8 (palette of 2, 16, 256 entries whatever biClrUsed
// says), 24 and 32 (B, G, R[, 0]), and the deep forms 30, 33, 36, 42, 48: three
// little-endian 16-bit samples B, G, R with bitCount / 3 significant bits, always
// stored at 48 bits per pixel.
//
// Every size is computed in 64-bit arithmetic; helpers answer 0 (or false) for a header
// they cannot lay out, including one whose sizes would overflow, so a reader can check a
// header against the bytes present before it allocates anything.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

static_assert(std::endian::native == std::endian::little,
              "the packed bitmap is a little-endian layout read in place");

#pragma pack(push, 1)
struct BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};

struct RGBQUAD {
  uint8_t rgbBlue;
  uint8_t rgbGreen;
  uint8_t rgbRed;
  uint8_t rgbReserved;
};
#pragma pack(pop)

static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(offsetof(BITMAPINFOHEADER, biSize) == 0);
static_assert(offsetof(BITMAPINFOHEADER, biWidth) == 4);
static_assert(offsetof(BITMAPINFOHEADER, biHeight) == 8);
static_assert(offsetof(BITMAPINFOHEADER, biPlanes) == 12);
static_assert(offsetof(BITMAPINFOHEADER, biBitCount) == 14);
static_assert(offsetof(BITMAPINFOHEADER, biCompression) == 16);
static_assert(offsetof(BITMAPINFOHEADER, biSizeImage) == 20);
static_assert(offsetof(BITMAPINFOHEADER, biXPelsPerMeter) == 24);
static_assert(offsetof(BITMAPINFOHEADER, biYPelsPerMeter) == 28);
static_assert(offsetof(BITMAPINFOHEADER, biClrUsed) == 32);
static_assert(offsetof(BITMAPINFOHEADER, biClrImportant) == 36);
static_assert(sizeof(RGBQUAD) == 4);

inline constexpr uint32_t BI_RGB = 0;
inline constexpr uint32_t BI_RLE8 = 1;
inline constexpr uint32_t BI_RLE4 = 2;
inline constexpr uint32_t BI_BITFIELDS = 3;

namespace dib_layout {

// Header sizes beyond this are not bitmap headers (the largest Windows header is 124).
inline constexpr uint32_t kMaxHeaderSize = 1024;

constexpr bool IsDeepBitCount(uint32_t bitCount) {
  return bitCount == 30 || bitCount == 33 || bitCount == 36 || bitCount == 42 || bitCount == 48;
}

constexpr bool IsPaletteBitCount(uint32_t bitCount) {
  return bitCount == 1 || bitCount == 4 || bitCount == 8;
}

constexpr bool IsKnownBitCount(uint32_t bitCount) {
  return IsPaletteBitCount(bitCount) || bitCount == 24 || bitCount == 32 || IsDeepBitCount(bitCount);
}

// Entries of the full colour table: 2, 16 or 256 for the palette forms, else 0.
constexpr uint32_t ColourTableCount(uint32_t bitCount) {
  return IsPaletteBitCount(bitCount) ? (1u << bitCount) : 0u;
}

// Bytes of the full colour table: 8, 64 or 1024, else 0.
constexpr uint32_t ColourTableBytes(uint32_t bitCount) {
  return ColourTableCount(bitCount) * uint32_t(sizeof(RGBQUAD));
}

// Bits a pixel takes in the rows: the deep forms are stored at 48 whatever their count.
constexpr uint32_t StoredBitsPerPixel(uint32_t bitCount) {
  return IsDeepBitCount(bitCount) ? 48u : bitCount;
}

// Largest sample of a deep form: 2^(bitCount / 3) - 1; 255 for the 8-bit forms.
constexpr uint32_t DeepSampleMax(uint32_t bitCount) {
  return IsDeepBitCount(bitCount) ? (1u << (bitCount / 3)) - 1u : 255u;
}

// Row stride in bytes, ((width x b + 31) / 32) x 4; 0 for a width below 1 or an
// unknown bit count.
constexpr uint64_t Stride(int64_t width, uint32_t bitCount) {
  if (width <= 0 || width > std::numeric_limits<int32_t>::max() || !IsKnownBitCount(bitCount)) {
    return 0;
  }
  return (uint64_t(width) * StoredBitsPerPixel(bitCount) + 31u) / 32u * 4u;
}

// Offset of the first pixel row from the start of the block: biSize + colour table;
// 0 when biSize is not a bitmap header size.
constexpr uint64_t PixelOffset(uint32_t headerSize, uint32_t bitCount) {
  if (headerSize < sizeof(BITMAPINFOHEADER) || headerSize > kMaxHeaderSize) {
    return 0;
  }
  return uint64_t(headerSize) + ColourTableBytes(bitCount);
}

// Everything a reader needs to address a block. `valid` is false for a header that
// cannot be laid out (bad size, width or height below 1, unknown bit count, compressed,
// or a block that does not fit in 63 bits).
struct Layout {
  bool valid = false;
  uint64_t stride = 0;
  uint64_t pixelOffset = 0;
  uint64_t pixelBytes = 0;
  uint64_t blockSize = 0;
};

constexpr Layout LayoutOf(uint32_t headerSize, int64_t width, int64_t height, uint32_t bitCount) {
  Layout l;
  l.stride = Stride(width, bitCount);
  l.pixelOffset = PixelOffset(headerSize, bitCount);
  if (l.stride == 0 || l.pixelOffset == 0 || height <= 0 || height > std::numeric_limits<int32_t>::max()) {
    return Layout{};
  }
  // stride < 2^35 and height < 2^31, so the product can exceed 63 bits: check it.
  if (l.stride > uint64_t(std::numeric_limits<int64_t>::max()) / uint64_t(height)) {
    return Layout{};
  }
  l.pixelBytes = l.stride * uint64_t(height);
  if (l.pixelBytes > uint64_t(std::numeric_limits<int64_t>::max()) - l.pixelOffset) {
    return Layout{};
  }
  l.blockSize = l.pixelOffset + l.pixelBytes;
  l.valid = true;
  return l;
}

constexpr Layout LayoutOf(const BITMAPINFOHEADER& h) {
  if (h.biCompression != BI_RGB) {
    return Layout{};
  }
  return LayoutOf(h.biSize, h.biWidth, h.biHeight, h.biBitCount);
}

// Layout of a block of `available` bytes: valid only when the header is readable and
// the whole block it describes lies within those bytes.
inline Layout LayoutOfBlock(const void* block, uint64_t available) {
  if (block == nullptr || available < sizeof(BITMAPINFOHEADER)) {
    return Layout{};
  }
  BITMAPINFOHEADER h;
  std::memcpy(&h, block, sizeof h);
  Layout l = LayoutOf(h);
  if (!l.valid || l.blockSize > available) {
    return Layout{};
  }
  return l;
}

// Header of a block, read without alignment assumptions.
inline BITMAPINFOHEADER HeaderOf(const void* block) {
  BITMAPINFOHEADER h;
  std::memcpy(&h, block, sizeof h);
  return h;
}

// A fresh 40-byte header for a bitmap of the given form; biSizeImage = stride x height.
constexpr BITMAPINFOHEADER MakeHeader(int32_t width, int32_t height, uint16_t bitCount) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = bitCount;
  h.biCompression = BI_RGB;
  const uint64_t bytes = Stride(width, bitCount) * uint64_t(height > 0 ? height : 0);
  h.biSizeImage = bytes <= std::numeric_limits<uint32_t>::max() ? uint32_t(bytes) : 0u;
  return h;
}

}  // namespace dib_layout
