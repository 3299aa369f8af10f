#pragma once
// The viewer's image record: one malloc block holding exactly a packed bitmap
// (header, full colour table, bottom-up rows padded to 4 bytes). The block is what
// Rastio, pixwork and the clipboard take and give, so it stays byte-exact; `Dib`
// only adds ownership and the block's size.

#include <cstddef>
#include <cstdint>

#include "rastio/dib_layout.h"

namespace kestrix {

// A rectangle as Win32 writes it. Whether right and bottom are inclusive is
// stated by each operation that takes one.
struct RECT {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Move-only owner of one packed-bitmap block. An empty `Dib` stands for the null
// pointer of C callers. The block is a malloc block, so it can be handed to and
// taken from C interfaces that allocate with `malloc` and free with `free`. Large
// blocks made by `allocate` come from, and go back to, the shared picture block
// pool (picture_block_pool.h) instead of the allocator.
class Dib {
 public:
  Dib() noexcept = default;
  ~Dib() { reset(); }
  Dib(Dib&& other) noexcept : block_(other.block_), size_(other.size_), pooled_(other.pooled_) {
    other.block_ = nullptr;
    other.size_ = 0;
    other.pooled_ = false;
  }
  Dib& operator=(Dib&& other) noexcept;
  Dib(const Dib&) = delete;
  Dib& operator=(const Dib&) = delete;

  // Takes ownership of a malloc block. A block whose header does not describe a
  // layout this viewer knows (positive width and height, a header of at least 40
  // bytes, a known bit count, sizes that fit in memory) is freed and the result
  // is empty.
  static Dib adopt(void* block) noexcept;
  // An uninitialised block of `bytes` bytes; empty when memory runs out. A large
  // block may hold an earlier picture's bytes: callers write or clear every byte.
  static Dib allocate(size_t bytes) noexcept;
  // A copy of the block; empty when this one is empty or memory runs out.
  Dib clone() const noexcept;
  // Gives the block to the caller, who frees it with `free`.
  void* release() noexcept;
  void reset() noexcept;

  bool empty() const noexcept { return block_ == nullptr; }
  explicit operator bool() const noexcept { return block_ != nullptr; }
  uint8_t* data() noexcept { return block_; }
  const uint8_t* data() const noexcept { return block_; }
  size_t size() const noexcept { return size_; }

  BITMAPINFOHEADER& header() noexcept { return *reinterpret_cast<BITMAPINFOHEADER*>(block_); }
  const BITMAPINFOHEADER& header() const noexcept {
    return *reinterpret_cast<const BITMAPINFOHEADER*>(block_);
  }
  size_t width() const noexcept { return static_cast<size_t>(header().biWidth); }
  size_t height() const noexcept { return static_cast<size_t>(header().biHeight); }
  int bitCount() const noexcept { return header().biBitCount; }

 private:
  uint8_t* block_ = nullptr;
  size_t size_ = 0;
  bool pooled_ = false;  // from the picture block pool, so it goes back there
};

// ---- Layout functions (pure; every one answers 0/null/false for an empty Dib) ----

// First pixel row: block + biSize + colour table.
uint8_t* DibGetBits(Dib& dib) noexcept;
const uint8_t* DibGetBits(const Dib& dib) noexcept;
// 8, 64 or 1024 for bit counts 1, 4, 8; 0 otherwise.
uint16_t DibPaletteBytes(const Dib& dib) noexcept;
// 2, 16 or 256 for bit counts 1, 4, 8; 0 otherwise.
uint16_t DibPaletteCount(const Dib& dib) noexcept;
// Bit counts 30, 33, 36, 42 and 48: three 16-bit samples stored in 48 bits.
bool DibIsDeep(const Dib& dib) noexcept;
bool DibIsDeepBitCount(int bitCount) noexcept;
// Bytes per stored row (the deep forms count 48 bits a pixel; the 16-bit grey
// input form of DibGrey16To8 counts 16).
size_t DibStride(const Dib& dib) noexcept;
// The colour table (null for true-colour forms).
RGBQUAD* DibColours(Dib& dib) noexcept;
const RGBQUAD* DibColours(const Dib& dib) noexcept;

// A new block for an image of the given size and bit count: `source`'s header
// (40 bytes, biSize written 40) with width, height, bit count and biSizeImage set,
// and `source`'s colour table when both have one of the same size (else zeros).
// The pixel rows are left uninitialised. Empty when memory runs out or the size
// does not fit.
Dib DibAllocateLike(const Dib& source, size_t width, size_t height, int bitCount) noexcept;

// A new block of `width` x `height` with a 40-byte header, its colour table and
// pixels all zero (black, for the true-colour forms). Empty when memory runs out
// or the pixels do not fit the header's 32-bit size.
Dib DibAllocateZeroed(int32_t width, int32_t height, uint16_t bitCount) noexcept;

// Zeroes the bytes that pad each row to 4 bytes (readers that write every pixel
// need not clear the whole block).
void ZeroRowPadding(Dib& dib) noexcept;

// ---- Conversions ----

// Replaces `dib` by its form with `targetBitCount` (1, 4, 8 or 24) bits; sources
// of 1, 4, 8 or 24 bits. Palette sources are first expanded to 24 bits (the
// expansion replaces `dib` at once); reductions use the neural-network quantizer.
bool DibConvertBitCount(Dib& dib, int targetBitCount) noexcept;
// 24-bit copy of a 32-bit image (fourth byte dropped).
Dib Dib32To24(const Dib& dib) noexcept;
// 24-bit copy of a deep image, each sample shifted right by bitcount/3 - 8.
Dib Dib48To24(const Dib& dib) noexcept;
// 8-bit grey copy of the 16-bit grey input form (biBitCount 9..16 significant bits).
Dib DibGrey16To8(const Dib& dib) noexcept;
// 32-bit copy of a palette image; with `flip` the stored row order is reversed.
Dib DibPaletteTo32(const Dib& dib, bool flip) noexcept;
// 32-bit copy of a 24-bit image with its rows stored top-down.
Dib DibConvert24To32Flipped(const Dib& dib) noexcept;
// Copy of a 32-bit image with its rows in reverse order; other bit counts: empty.
Dib DibCopyFlipped32(const Dib& dib) noexcept;
// Reverses the stored row order in place; the colour table stays. False when empty.
bool DibFlipRowsInPlace(Dib& dib) noexcept;
// New 32-bit image of `rect` (image coordinates, y from the top, right and bottom
// exclusive), rows top-down. Empty for a rectangle that is empty or not inside.
Dib DibCropTo32(const Dib& dib, const RECT& rect) noexcept;

}  // namespace kestrix
