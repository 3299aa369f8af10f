/*
 * Turns a size and bit count into an owned, zeroed bitmap block, and throws Failure through Fail
 * when it cannot. AllocDib checks the size, computes the layout, allocates, then writes the
 * header; palette and pixels are left to the caller. The pixel limit is shared by the whole
 * process, while the spare output buffer belongs to each thread.
 */
#include "rastio/dib_block.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <new>

namespace rastio {

namespace {
// 2^31 pixels to start with: 46340 x 46340 passes, 46341 x 46341 is refused.
std::atomic<uint64_t> g_pixelLimit{uint64_t(1) << 31};
}

void Fail(const std::string& text) { throw Failure(text); }

void PreferHugePages(void* block, size_t bytes) {
  constexpr size_t kWorthIt = size_t(8) << 20;
  if (block == nullptr || bytes < kWorthIt) return;
  const uintptr_t page = uintptr_t(sysconf(_SC_PAGESIZE));
  // The start rounds up and the end down, so the advice covers only whole pages inside the block
  // and madvise gets the page-aligned address it requires.
  const uintptr_t first = (uintptr_t(block) + page - 1) & ~(page - 1);
  const uintptr_t end = (uintptr_t(block) + bytes) & ~(page - 1);
  if (end > first) madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

uint64_t PixelLimit() { return g_pixelLimit.load(std::memory_order_relaxed); }
void SetPixelLimit(uint64_t pixels) { g_pixelLimit.store(pixels, std::memory_order_relaxed); }

void CheckPictureSize(int64_t width, int64_t height) {
  // With both sides below 2^31, the product further down stays below 2^62 and cannot wrap.
  if (width <= 0 || height <= 0 || width > INT32_MAX || height > INT32_MAX) {
    Fail("The picture size " + std::to_string(width) + " x " + std::to_string(height) +
         " is not valid; the file is damaged.");
  }
  if (uint64_t(width) * uint64_t(height) > PixelLimit()) {
    Fail("The picture has " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels, more than the " + std::to_string(PixelLimit()) + " this program opens.");
  }
}

namespace {
thread_local Bytes t_outputBuffer;
}

Bytes TakeOutputBuffer() {
  Bytes b;
  // The swap empties the thread's slot, so a second take before a return gets a separate buffer;
  // clear() keeps the capacity.
  b.swap(t_outputBuffer);
  b.clear();
  return b;
}

void ReturnOutputBuffer(Bytes&& buffer) {
  // Only a larger buffer replaces the kept one; a refused buffer is not moved from and stays with
  // the caller.
  if (buffer.capacity() <= kMaxKeptOutputBytes && buffer.capacity() > t_outputBuffer.capacity()) {
    t_outputBuffer = std::move(buffer);
  }
}

DibPtr AllocDib(int64_t width, int64_t height, uint16_t bitCount) {
  CheckPictureSize(width, height);
  const dib_layout::Layout l = dib_layout::LayoutOf(40, width, height, bitCount);
  if (!l.valid || l.blockSize > SIZE_MAX) {
    Fail("A picture of " + std::to_string(width) + " x " + std::to_string(height) + " at " +
         std::to_string(bitCount) + " bits cannot be held in memory.");
  }
  DibPtr dib(static_cast<BITMAPINFOHEADER*>(std::calloc(1, size_t(l.blockSize))));
  if (!dib) {
    Fail("Not enough memory for a picture of " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels; close other pictures and try again.");
  }
  // Must precede the header write, which touches the first page.
  PreferHugePages(dib.get(), size_t(l.blockSize));
  *dib = dib_layout::MakeHeader(int32_t(width), int32_t(height), bitCount);
  return dib;
}

dib_layout::Layout CheckedLayout(const BITMAPINFOHEADER* dib) {
  if (dib == nullptr) Fail("No picture was given.");
  const dib_layout::Layout l = dib_layout::LayoutOf(*dib);
  if (!l.valid) Fail("The picture's header is not valid (size, form or compression).");
  return l;
}

// Needs an 8-bit block: 256 entries take 1024 bytes, which in a 24-bit block would overwrite
// pixels.
void WriteGreyRamp(BITMAPINFOHEADER* dib) {
  RGBQUAD* p = PaletteOf(dib);
  for (uint32_t i = 0; i < 256; ++i) p[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
}

bool HasGreyRamp(const BITMAPINFOHEADER* dib) {
  if (dib->biBitCount != 8) return false;
  const RGBQUAD* p = PaletteOf(dib);
  for (uint32_t i = 0; i < 256; ++i) {
    if (p[i].rgbBlue != i || p[i].rgbGreen != i || p[i].rgbRed != i) return false;
  }
  return true;
}

BlockPtr CopyToBlock(ByteView bytes) {
  // malloc(0) may return null, so empty input asks for one byte and null still means failure.
  BlockPtr block(static_cast<uint8_t*>(std::malloc(bytes.empty() ? 1 : bytes.size())));
  if (!block) Fail("Not enough memory for the measurement data of the file.");
  if (!bytes.empty()) std::memcpy(block.get(), bytes.data(), bytes.size());
  return block;
}

void AppendLe16(Bytes& out, uint16_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void AppendLe32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}
void AppendBe32(Bytes& out, uint32_t v) {
  for (int i = 3; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace rastio
