#include "kernels/unpack_raw12.h"

#include <cstring>

namespace ostrel {

bool UnpackRaw12Pack(uint8_t* frame, size_t bufferBytes, uint32_t extraBytes, uint32_t width,
                     uint32_t height) {
  if (frame == nullptr || (width & 1u) != 0) return false;
  if (bufferBytes < Raw12PackBufferBytes(width, height, extraBytes)) return false;

  const size_t pairs = size_t(width) / 2 * height;
  // The samples cover the extra bytes' old place: move them first. The ranges may
  // overlap either way.
  if (extraBytes != 0)
    std::memmove(frame + pairs * 4, frame + Raw12PackExtraOffset(width, height), extraBytes);

  // Rows follow each other directly in both layouts, so pair p sits at 3p packed and
  // 4p unpacked. Going backwards, the 4 bytes written for pair p start at or after
  // its own 3 packed bytes (already read) and end before pair p + 1's, already
  // rewritten; no unread packed byte is ever covered.
  for (size_t p = pairs; p-- > 0;) {
    const uint8_t* in = frame + 3 * p;
    const uint32_t b0 = in[0], b1 = in[1], b2 = in[2];
    const uint32_t first = b0 | ((b1 & 0x0Fu) << 8);
    const uint32_t second = (b1 >> 4) | (b2 << 4);
    uint8_t* out = frame + 4 * p;
    out[0] = uint8_t(first);
    out[1] = uint8_t(first >> 8);
    out[2] = uint8_t(second);
    out[3] = uint8_t(second >> 8);
  }
  return true;
}

}  // namespace ostrel
