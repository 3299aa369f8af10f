/*
 * Writes a label mask into a picture by turning the colour into three components of the target's
 * depth, clipping the mask rectangle to the target, then replacing or XORing the marked pixels.
 * Clipping happens once, before the loops, so the inner code needs no bounds checks.
 */
#include "imaging/dib_stamp.h"

#include <algorithm>
#include <cstring>

namespace kestrix {

void DibStampMask(Dib& target, const StampMask& mask, int x, int y, uint32_t colour, bool xorMode) {
  if (!target || !mask.bits || mask.width <= 0 || mask.height <= 0) return;
  const int bc = target.bitCount();
  const bool deep = DibIsDeep(target);
  if (!(bc == 24 || bc == 32 || deep)) return;
  if (xorMode) colour = 0xFFFFFF;
  // Components in the Dib's order: blue, green, red.
  uint32_t components[3] = {colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF};
  if (deep) {
    // Scales 8-bit components to the sample depth: at 30 bits the shift is 2 and 255 becomes 1020.
    const int shift = bc / 3 - 8;
    for (uint32_t& c : components) c <<= shift;
  }
  const int w = int(target.width()), h = int(target.height());
  const size_t stride = dib_layout::Stride(w, uint16_t(bc));
  const size_t pixelBytes = deep ? 6 : size_t(bc / 8);
  uint8_t* bits = DibGetBits(target);
  const int left = x - mask.width / 2;
  const int bottom = y - mask.height / 2;
  // With x = 1 and a mask 5 wide, left is -1 and columns start at 1. A mask wholly outside gives
  // empty ranges.
  const int firstRow = std::max(0, -bottom), lastRow = std::min(mask.height, h - bottom);
  const int firstCol = std::max(0, -left), lastCol = std::min(mask.width, w - left);
  for (int r = firstRow; r < lastRow; ++r) {
    const uint8_t* m = mask.bits + size_t(r) * mask.stride;
    uint8_t* row = bits + size_t(bottom + r) * stride;
    for (int c = firstCol; c < lastCol; ++c) {
      if (m[c] != 255) continue;
      uint8_t* p = row + size_t(left + c) * pixelBytes;
      for (int k = 0; k < 3; ++k) {
        if (deep) {
          uint16_t v;
          std::memcpy(&v, p + 2 * k, 2);
          v = uint16_t(xorMode ? v ^ components[k] : components[k]);
          std::memcpy(p + 2 * k, &v, 2);
        } else {
          p[k] = uint8_t(xorMode ? p[k] ^ components[k] : components[k]);
        }
      }
    }
  }
}

}  // namespace kestrix
