// Building blocks shared by the codecs: the failure type that carries the user's error
// text to the function boundary, owned malloc blocks, and bitmap allocation under the
// pixel limit.
#pragma once

#include "rastio/dib_layout.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace rastio {

// Thrown inside Rastio, caught at every exported function; what() is the error text.
struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};
[[noreturn]] void Fail(const std::string& text);

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
using DibPtr = std::unique_ptr<BITMAPINFOHEADER, FreeDeleter>;
using BlockPtr = std::unique_ptr<uint8_t, FreeDeleter>;

using Bytes = std::vector<uint8_t>;
using ByteView = std::span<const uint8_t>;

uint64_t PixelLimit();
void SetPixelLimit(uint64_t pixels);

// Refuses a picture above the pixel limit or one whose size cannot be laid out.
void CheckPictureSize(int64_t width, int64_t height);

// Asks for huge pages behind a fresh block of many megabytes, before its first touch.
// Such blocks come straight from the kernel, and each 4 KiB page then faults on its
// own, which on virtual machines can cost more than the decoding that fills it. Advice
// only: where the system declines, nothing changes.
void PreferHugePages(void* block, size_t bytes);

// The buffer an encoder writes a file into, and its return once the file is written:
// a thread saving picture after picture (a capture worker) then writes each file into
// memory already mapped rather than faulting in fresh pages every time. Each thread
// keeps at most one buffer, of at most kMaxKeptOutputBytes.
inline constexpr size_t kMaxKeptOutputBytes = size_t(160) << 20;
Bytes TakeOutputBuffer();
void ReturnOutputBuffer(Bytes&& buffer);

// A new bitmap of the given form, header written, palette zero, padding zero; fails
// with a text the user can act on when it is too large or memory runs out.
DibPtr AllocDib(int64_t width, int64_t height, uint16_t bitCount);

// A bitmap of a block: the layout of a caller's block, refused when malformed.
dib_layout::Layout CheckedLayout(const BITMAPINFOHEADER* dib);

inline uint8_t* PixelsOf(BITMAPINFOHEADER* dib, const dib_layout::Layout& l) {
  return reinterpret_cast<uint8_t*>(dib) + l.pixelOffset;
}
inline const uint8_t* PixelsOf(const BITMAPINFOHEADER* dib, const dib_layout::Layout& l) {
  return reinterpret_cast<const uint8_t*>(dib) + l.pixelOffset;
}
inline RGBQUAD* PaletteOf(BITMAPINFOHEADER* dib) {
  return reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(dib) + dib->biSize);
}
inline const RGBQUAD* PaletteOf(const BITMAPINFOHEADER* dib) {
  return reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const uint8_t*>(dib) + dib->biSize);
}

void WriteGreyRamp(BITMAPINFOHEADER* dib);
// True for an 8-bit bitmap whose palette entry i is (i, i, i).
bool HasGreyRamp(const BITMAPINFOHEADER* dib);

// A copy of `bytes` in one malloc block (for blocks handed to the caller).
BlockPtr CopyToBlock(ByteView bytes);

// Little-endian field access in byte buffers.
inline uint16_t ReadLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t ReadLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint32_t ReadBe32(const uint8_t* p) {
  return uint32_t(p[3]) | uint32_t(p[2]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[0]) << 24;
}
void AppendLe16(Bytes& out, uint16_t v);
void AppendLe32(Bytes& out, uint32_t v);
void AppendBe32(Bytes& out, uint32_t v);

}  // namespace rastio
