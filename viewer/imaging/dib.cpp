/*
 * Owns bitmaps held as one block (header, colour table, pixel rows) and converts them between
 * pixel formats. A Dib remembers whether its block came from the shared pool or from malloc,
 * because reset must return it the same way. The layout is worked out afresh from the header
 * whenever the pixels or the stride are asked for, so the header must stay true to the block. Most
 * conversions allocate a new image with DibAllocateLike, fill it row by row and return an empty
 * Dib on refusal or failure; the source stays unchanged unless the function takes it by non-const
 * reference.
 */
#include "dib.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "dib_pixels.h"
#include "imaging/picture_block_pool.h"
#include "rastio/dib_block.h"

namespace kestrix {
namespace {

// The 16-bit grey input form of DibGrey16To8 carries its significant bits (9..16)
// as bit count and one 16-bit sample a pixel; the shared layout rules do not know
// it, so its stride is that of an 8-bit row twice as wide.
bool IsGrey16BitCount(uint32_t bitCount) {
  return bitCount >= 9 && bitCount <= 16;
}

dib_layout::Layout LayoutOfHeader(const BITMAPINFOHEADER& h) {
  if (!IsGrey16BitCount(h.biBitCount)) return dib_layout::LayoutOf(h);
  // The width is doubled below and must still fit a signed 32-bit width, hence the limit at half
  // the maximum.
  if (h.biCompression != BI_RGB || h.biWidth <= 0 || h.biWidth > std::numeric_limits<int32_t>::max() / 2) {
    return {};
  }
  // Laid out as an 8-bit row of twice the width without its colour table.
  dib_layout::Layout l = dib_layout::LayoutOf(h.biSize, int64_t(h.biWidth) * 2, h.biHeight, 8);
  if (!l.valid) return {};
  // The 8-bit layout counts a colour table that the grey form lacks, so both the pixel start and
  // the block size move down by its length. For a 12-bit picture 5 wide, the row holds 10 bytes of
  // samples and is padded to 12.
  l.pixelOffset -= dib_layout::ColourTableBytes(8);
  l.blockSize -= dib_layout::ColourTableBytes(8);
  return l;
}

}  // namespace

Dib& Dib::operator=(Dib&& other) noexcept {
  // Without this test, moving a Dib onto itself would give back its own block in reset and then
  // keep the dead pointer.
  if (this != &other) {
    reset();
    block_ = other.block_;
    size_ = other.size_;
    pooled_ = other.pooled_;
    other.block_ = nullptr;
    other.size_ = 0;
    other.pooled_ = false;
  }
  return *this;
}

// Takes ownership of a malloc block in every case: one with an unusable header is freed here, so
// the caller must not touch it after an empty result. The size comes from the header alone, so the
// block must really be that long.
Dib Dib::adopt(void* block) noexcept {
  Dib dib;
  if (block == nullptr) return dib;
  const dib_layout::Layout l = LayoutOfHeader(dib_layout::HeaderOf(block));
  if (!l.valid || l.blockSize > std::numeric_limits<size_t>::max()) {
    std::free(block);
    return dib;
  }
  dib.block_ = static_cast<uint8_t*>(block);
  dib.size_ = static_cast<size_t>(l.blockSize);
  return dib;
}

// The contents are not cleared, so the caller has to write every byte, row padding included. Zero
// bytes or a failed allocation gives an empty Dib.
Dib Dib::allocate(size_t bytes) noexcept {
  Dib dib;
  if (bytes == 0) return dib;
  dib.pooled_ = bytes >= PictureBlockPool::kMinBlockBytes;
  dib.block_ = static_cast<uint8_t*>(dib.pooled_ ? PictureBlockPool::Shared().Take(bytes) : std::malloc(bytes));
  if (dib.block_ == nullptr) {
    // Keeps the rule that pooled_ is set only with a real block, so reset never hands a null
    // pointer to the pool.
    dib.pooled_ = false;
    return dib;
  }
  dib.size_ = bytes;
  // Whole-picture results are written once, start to end, right after allocation:
  // faulting a big fresh block in 4 KiB at a time would cost a good part of the work.
  rastio::PreferHugePages(dib.block_, bytes);
  return dib;
}

// The copy chooses pool or malloc by its own size, whatever the source used. An empty source or a
// failed allocation gives an empty copy.
Dib Dib::clone() const noexcept {
  Dib copy = allocate(size_);
  if (copy) std::memcpy(copy.block_, block_, size_);
  return copy;
}

// Ownership passes to the caller, and the Dib is left empty so that a later reset frees nothing.
void* Dib::release() noexcept {
  void* block = block_;
  block_ = nullptr;
  size_ = 0;
  pooled_ = false;
  return block;
}

void Dib::reset() noexcept {
  if (pooled_) {
    // The pool is told the size too, so size_ must still be the value the block was taken with.
    PictureBlockPool::Shared().Give(block_, size_);
  } else {
    std::free(block_);
  }
  block_ = nullptr;
  size_ = 0;
  pooled_ = false;
}

// ---- Layout functions ----

const uint8_t* DibGetBits(const Dib& dib) noexcept {
  if (!dib) return nullptr;
  // The offset depends on the header's size and bit count. Changing those fields moves the
  // address, so a pointer taken earlier no longer fits.
  return dib.data() + LayoutOfHeader(dib.header()).pixelOffset;
}

uint8_t* DibGetBits(Dib& dib) noexcept {
  return const_cast<uint8_t*>(DibGetBits(static_cast<const Dib&>(dib)));
}

uint16_t DibPaletteBytes(const Dib& dib) noexcept {
  return dib ? static_cast<uint16_t>(dib_layout::ColourTableBytes(dib.header().biBitCount)) : 0;
}

uint16_t DibPaletteCount(const Dib& dib) noexcept {
  return dib ? static_cast<uint16_t>(dib_layout::ColourTableCount(dib.header().biBitCount)) : 0;
}

bool DibIsDeepBitCount(int bitCount) noexcept {
  // The sign is tested first because a negative count would turn into a large unsigned one in the
  // cast.
  return bitCount > 0 && dib_layout::IsDeepBitCount(static_cast<uint32_t>(bitCount));
}

bool DibIsDeep(const Dib& dib) noexcept { return dib && DibIsDeepBitCount(dib.bitCount()); }

size_t DibStride(const Dib& dib) noexcept {
  return dib ? static_cast<size_t>(LayoutOfHeader(dib.header()).stride) : 0;
}

const RGBQUAD* DibColours(const Dib& dib) noexcept {
  if (DibPaletteCount(dib) == 0) return nullptr;
  // The colour table follows the header directly, and biSize rather than the struct's size says
  // where that is, which allows for longer headers.
  return reinterpret_cast<const RGBQUAD*>(dib.data() + dib.header().biSize);
}

RGBQUAD* DibColours(Dib& dib) noexcept {
  return const_cast<RGBQUAD*>(DibColours(static_cast<const Dib&>(dib)));
}

Dib DibAllocateZeroed(int32_t width, int32_t height, uint16_t bitCount) noexcept {
  if (width <= 0 || height <= 0) return {};
  const dib_layout::Layout l = dib_layout::LayoutOf(sizeof(BITMAPINFOHEADER), width, height, bitCount);
  // Pixel data must fit a 32-bit byte count here, whereas DibAllocateLike accepts more and stores
  // 0 as the image size.
  if (!l.valid || l.pixelBytes > std::numeric_limits<uint32_t>::max() ||
      l.blockSize > std::numeric_limits<size_t>::max()) {
    return {};
  }
  Dib dib = Dib::allocate(static_cast<size_t>(l.blockSize));
  if (!dib) return dib;
  std::memset(dib.data(), 0, dib.size());
  const BITMAPINFOHEADER h = dib_layout::MakeHeader(width, height, bitCount);
  std::memcpy(dib.data(), &h, sizeof h);
  return dib;
}

// Makes an image of a new size and depth that inherits the source's other header fields, such as
// the resolution. Only the header and colour table are filled in; the pixels and row padding are
// left for the caller to write.
Dib DibAllocateLike(const Dib& source, size_t width, size_t height, int bitCount) noexcept {
  if (!source || width == 0 || height == 0 || width > size_t(std::numeric_limits<int32_t>::max()) ||
      height > size_t(std::numeric_limits<int32_t>::max())) {
    return {};
  }
  const dib_layout::Layout l = dib_layout::LayoutOf(sizeof(BITMAPINFOHEADER), int64_t(width),
                                                    int64_t(height), static_cast<uint32_t>(bitCount));
  if (!l.valid || l.blockSize > std::numeric_limits<size_t>::max()) return {};
  Dib dib = Dib::allocate(static_cast<size_t>(l.blockSize));
  if (!dib) return dib;
  BITMAPINFOHEADER& h = dib.header();
  std::memcpy(&h, source.data(), sizeof h);
  // The source's header may be longer than the copied part. The new block was laid out for the
  // plain one, so biSize has to say so or the pixel offset would be wrong.
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = static_cast<int32_t>(width);
  h.biHeight = static_cast<int32_t>(height);
  h.biBitCount = static_cast<uint16_t>(bitCount);
  h.biSizeImage = l.pixelBytes <= std::numeric_limits<uint32_t>::max() ? uint32_t(l.pixelBytes) : 0u;
  const size_t tableBytes = dib_layout::ColourTableBytes(static_cast<uint32_t>(bitCount));
  if (tableBytes != 0) {
    uint8_t* table = dib.data() + sizeof(BITMAPINFOHEADER);
    // A table is carried over only when both depths have one of the same length, as from 8 to 8
    // bits. From 24 to 8 bits it starts out all zero, and the caller fills it.
    if (DibPaletteBytes(source) == tableBytes) {
      std::memcpy(table, DibColours(source), tableBytes);
    } else {
      std::memset(table, 0, tableBytes);
    }
  }
  return dib;
}

// ---- Conversions ----

namespace {

// Expands a palette image to 24 or 32 bits: each pixel takes its entry's B, G, R
// (and a zero fourth byte); `flip` reverses the stored row order. Padding is zeroed.
Dib ExpandPalette(const Dib& src, int bitCount, bool flip) {
  // A null table means an empty Dib or a depth without a palette, so this one test covers both for
  // callers that make no check of their own.
  const RGBQUAD* table = DibColours(src);
  if (table == nullptr) return {};
  Dib out = DibAllocateLike(src, src.width(), src.height(), bitCount);
  if (!out) return out;
  const uint8_t* sbits = DibGetBits(src);
  uint8_t* dbits = DibGetBits(out);
  const size_t ss = DibStride(src), ds = DibStride(out), w = src.width(), h = src.height();
  const size_t bytes = pixels::PixelBytes(bitCount);
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* s = pixels::Row(sbits, ss, flip ? h - 1 - y : y);
    uint8_t* d = pixels::Row(dbits, ds, y);
    // Clearing the whole row first covers both the padding and, at 32 bits, the fourth byte of
    // each pixel, since only three bytes are copied below.
    std::memset(d, 0, ds);
    for (size_t x = 0; x < w; ++x) std::memcpy(d + x * bytes, &table[pixels::IndexAt(s, src.bitCount(), x)], 3);
  }
  return out;
}

// Walks every pixel of a true-colour or deep source into a new image of
// `bitCount` bits: `convert(srcPixel, dstPixel)` writes one pixel. Row padding
// of the result is zeroed. `topDown` stores the rows in reverse order.
template <typename Convert>
Dib ConvertPixels(const Dib& src, int bitCount, bool topDown, Convert convert) {
  Dib out = DibAllocateLike(src, src.width(), src.height(), bitCount);
  if (!out) return out;
  const uint8_t* sbits = DibGetBits(src);
  uint8_t* dbits = DibGetBits(out);
  const size_t ss = DibStride(src), ds = DibStride(out), h = src.height(), w = src.width();
  const size_t sb = pixels::PixelBytes(src.bitCount()), db = pixels::PixelBytes(bitCount);
  for (size_t y = 0; y < h; ++y) {
    const uint8_t* s = pixels::Row(sbits, ss, topDown ? h - 1 - y : y);
    uint8_t* d = pixels::Row(dbits, ds, y);
    // The converter must write all db bytes of its pixel: the new image is uninitialised, and only
    // the padding is cleared afterwards.
    for (size_t x = 0; x < w; ++x) convert(s + x * sb, d + x * db);
    // A 24-bit row 3 pixels wide uses 9 bytes of a 12-byte stride, so 3 are cleared here.
    std::memset(d + w * db, 0, ds - w * db);
  }
  return out;
}

}  // namespace

bool DibQuantize24(Dib& dib, int targetBitCount) noexcept;  // dib_quantize.cpp

// Converts in place among 1, 4, 8 and 24 bits, going through 24 bits when the source has a
// palette: 8 to 4 expands first and then quantizes. False also means that the depth was already
// the wanted one.
bool DibConvertBitCount(Dib& dib, int targetBitCount) noexcept {
  if (!dib || targetBitCount == dib.bitCount()) return false;
  const int bits = dib.bitCount();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;
  if (targetBitCount != 1 && targetBitCount != 4 && targetBitCount != 8 && targetBitCount != 24) return false;
  if (bits != 24) {
    Dib expanded = ExpandPalette(dib, 24, false);
    if (!expanded) return false;
    // These counts were copied from the palette source and describe a table that the 24-bit image
    // does not have.
    expanded.header().biClrUsed = 0;
    expanded.header().biClrImportant = 0;
    // From here on dib holds the 24-bit image, whatever the quantizer answers; if the expansion
    // itself fails, dib is untouched.
    dib = std::move(expanded);
    if (targetBitCount == 24) return true;
  }
  return DibQuantize24(dib, targetBitCount);
}

Dib Dib32To24(const Dib& dib) noexcept {
  if (!dib || dib.bitCount() != 32) return {};
  return ConvertPixels(dib, 24, false, [](const uint8_t* s, uint8_t* d) { std::memcpy(d, s, 3); });
}

Dib Dib48To24(const Dib& dib) noexcept {
  if (!DibIsDeep(dib)) return {};
  // Each channel sits in a 16-bit sample with a third of the bit count significant. At 48 bits
  // that is 16, so the shift is 8 and 0xABCD becomes 0xAB.
  const unsigned shift = static_cast<unsigned>(dib.bitCount() / 3 - 8);
  return ConvertPixels(dib, 24, false, [shift](const uint8_t* s, uint8_t* d) {
    for (int c = 0; c < 3; ++c) d[c] = static_cast<uint8_t>(pixels::ReadSample(s + 2 * c) >> shift);
  });
}

Dib DibGrey16To8(const Dib& dib) noexcept {
  if (!dib || !IsGrey16BitCount(dib.header().biBitCount)) return {};
  // Keeps the top 8 of the significant bits: at 12 bits the shift is 4 and 4095 becomes 255.
  // Samples must stay within their bit count, because the cast drops higher bits and 4096 would
  // become 0.
  const unsigned shift = static_cast<unsigned>(dib.bitCount() - 8);
  return pixels::MakeEightBit(
      dib, [shift](const uint8_t* row, size_t x) { return uint8_t(pixels::ReadSample(row + 2 * x) >> shift); },
      [](uint8_t i) { return RGBQUAD{i, i, i, 0}; });
}

Dib DibPaletteTo32(const Dib& dib, bool flip) noexcept { return ExpandPalette(dib, 32, flip); }

Dib DibConvert24To32Flipped(const Dib& dib) noexcept {
  if (!dib || dib.bitCount() != 24) return {};
  return ConvertPixels(dib, 32, true, [](const uint8_t* s, uint8_t* d) {
    std::memcpy(d, s, 3);
    // Written explicitly because the new block is not cleared.
    d[3] = 0;
  });
}

Dib DibCopyFlipped32(const Dib& dib) noexcept {
  if (!dib || dib.bitCount() != 32) return {};
  return ConvertPixels(dib, 32, true, [](const uint8_t* s, uint8_t* d) { std::memcpy(d, s, 4); });
}

bool DibFlipRowsInPlace(Dib& dib) noexcept {
  if (!dib) return false;
  uint8_t* bits = DibGetBits(dib);
  const size_t stride = DibStride(dib), h = dib.height();
  // Each swap settles two rows, so half the height is enough; with 5 rows, 0 and 4 then 1 and 3
  // change places and the middle one stays. The full stride is swapped, padding included.
  for (size_t y = 0; y < h / 2; ++y) {
    std::swap_ranges(pixels::Row(bits, stride, y), pixels::Row(bits, stride, y) + stride,
                     pixels::Row(bits, stride, h - 1 - y));
  }
  return true;
}

// Cuts a rectangle out into a 32-bit image whose first stored row is the rectangle's top one. The
// rectangle counts from the picture's top left corner, with right and bottom exclusive, and has to
// lie wholly inside the picture.
Dib DibCropTo32(const Dib& dib, const RECT& rect) noexcept {
  if (!dib) return {};
  const int bits = dib.bitCount();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return {};
  const int64_t w = dib.header().biWidth, h = dib.header().biHeight;
  // A header with a negative height fails here as well, since a valid bottom edge is above zero
  // and so greater than h.
  if (rect.left < 0 || rect.top < 0 || rect.right <= rect.left || rect.bottom <= rect.top ||
      rect.right > w || rect.bottom > h) {
    return {};
  }
  Dib expanded;
  const Dib* src = &dib;
  if (bits <= 8) {
    // The whole picture is expanded, even for a small rectangle. It is not flipped, so the
    // bottom-up row arithmetic below holds for both kinds of source.
    expanded = DibPaletteTo32(dib, false);
    if (!expanded) return {};
    src = &expanded;
  }
  const size_t outW = size_t(rect.right - rect.left), outH = size_t(rect.bottom - rect.top);
  Dib out = DibAllocateLike(*src, outW, outH, 32);
  if (!out) return out;
  // A fresh header replaces the one inherited from the source, so leftovers such as palette counts
  // do not reach the result.
  const BITMAPINFOHEADER fresh = dib_layout::MakeHeader(int32_t(outW), int32_t(outH), 32);
  std::memcpy(out.data(), &fresh, sizeof fresh);
  const uint8_t* sbits = DibGetBits(*src);
  uint8_t* dbits = DibGetBits(out);
  const size_t ss = DibStride(*src), ds = DibStride(out);
  const size_t sb = pixels::PixelBytes(src->bitCount());
  for (size_t k = 0; k < outH; ++k) {
    // Result row k (top-down) is image row top + k, stored at height - 1 - (top + k).
    const uint8_t* s = pixels::Row(sbits, ss, size_t(h - 1 - rect.top) - k) + size_t(rect.left) * sb;
    // For a picture 100 rows high and a top edge of 10, result row 0 comes from stored row 89 and
    // row 1 from 88.
    uint8_t* d = pixels::Row(dbits, ds, k);
    for (size_t x = 0; x < outW; ++x) {
      std::memcpy(d + 4 * x, s + x * sb, 3);
      // A 32-bit source keeps its fourth byte; a 24-bit one has none to read, so zero is stored.
      d[4 * x + 3] = sb == 4 ? s[x * sb + 3] : 0;
    }
  }
  return out;
}

}  // namespace kestrix

namespace kestrix {

void ZeroRowPadding(Dib& dib) noexcept {
  if (!dib) return;
  // Rounds the row's bits up to whole bytes: 10 pixels at 1 bit use 2 bytes of a 4-byte stride,
  // and the other 2 are cleared. Spare bits inside the last used byte stay as they are.
  const size_t used = (dib.width() * size_t(dib_layout::StoredBitsPerPixel(uint16_t(dib.bitCount()))) + 7) / 8;
  const size_t stride = dib_layout::Stride(int32_t(dib.width()), uint16_t(dib.bitCount()));
  if (used == stride) return;
  uint8_t* row = DibGetBits(dib);
  for (size_t y = 0; y < dib.height(); ++y, row += stride) std::memset(row + used, 0, stride - used);
}

}  // namespace kestrix
