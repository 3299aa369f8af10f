/*
 * Computes each sample from its own coordinates, reading the untouched input and writing to a
 * copy, so no pixel order matters. Every access goes through at(), which throws on a buffer too
 * short.
 */
#include "kernels/unpack_raw12_reference.h"

namespace ostrel::reference {

std::vector<uint8_t> UnpackRaw12Pack(const std::vector<uint8_t>& packed, uint32_t extraBytes,
                                     uint32_t width, uint32_t height) {
  std::vector<uint8_t> out = packed;
  const uint64_t packedRow = uint64_t{width} * 3 / 2;
  for (uint64_t y = 0; y < height; ++y) {
    for (uint64_t x = 0; x < width; ++x) {
      const uint64_t pairStart = packedRow * y + 3 * (x / 2);
      const uint32_t b0 = packed.at(pairStart), b1 = packed.at(pairStart + 1),
                     b2 = packed.at(pairStart + 2);
      const uint32_t value = (x % 2 == 0) ? b0 + 256 * (b1 % 16) : b1 / 16 + 16 * b2;
      const uint64_t at = 2 * (uint64_t{width} * y + x);
      out.at(at) = uint8_t(value % 256);
      out.at(at + 1) = uint8_t(value / 256);
    }
  }
  // For 2 x 1, the 3 packed bytes round up to 16, so the extra bytes move from 16 to 4.
  uint64_t extraFrom = packedRow * height;
  extraFrom = (extraFrom + 15) / 16 * 16;
  const uint64_t extraTo = 2 * uint64_t{width} * height;
  for (uint64_t i = 0; i < extraBytes; ++i) out.at(extraTo + i) = packed.at(extraFrom + i);
  return out;
}

}  // namespace ostrel::reference
