// Unpacking of 12-bit packed raw frames (RAW12PACK) into 16-bit samples, in place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace ostrel {

// Byte offset of the extra bytes in a packed frame as delivered: the packed pixel
// data (3WH/2 bytes) rounded up to a multiple of 16.
constexpr size_t Raw12PackExtraOffset(uint32_t width, uint32_t height) {
  return ((size_t(width) * height * 3 / 2) + 15) & ~size_t{15};
}

// Bytes a frame buffer must hold to be unpacked in place: the larger of the packed
// layout (pixels, filler, extra bytes) and the unpacked one (2WH + extra bytes).
constexpr size_t Raw12PackBufferBytes(uint32_t width, uint32_t height, uint32_t extraBytes) {
  const size_t packed = Raw12PackExtraOffset(width, height);
  const size_t unpacked = size_t(width) * height * 2;
  return (packed > unpacked ? packed : unpacked) + extraBytes;
}

// `UnpackRaw12Pack`: turns W x H packed pixels (pair k of a row in bytes 3k..3k+2:
// pixel 2k = b0 + 256 (b1 & 0x0F), pixel 2k+1 = (b1 >> 4) + 16 b2) into W x H
// little-endian 16-bit samples from byte 0, and moves the E extra bytes from
// Raw12PackExtraOffset() to byte 2WH, directly after the samples. Nothing past
// 2WH + E is written. Works from the last pair back to the first, so every packed
// byte is read before an unpacked sample covers it; needs no scratch memory.
//
// Refuses (false, buffer untouched) an odd width or a buffer smaller than
// Raw12PackBufferBytes(). An empty frame only moves the extra bytes.
bool UnpackRaw12Pack(uint8_t* frame, size_t bufferBytes, uint32_t extraBytes, uint32_t width,
                     uint32_t height);

}  // namespace ostrel
