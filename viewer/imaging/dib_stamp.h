#pragma once
// Burning a text label into a picture: the label is rendered elsewhere into a mask, and
// its marked pixels are written here, clipped at every edge of the target.

#include "imaging/dib.h"

#include <cstddef>
#include <cstdint>

namespace kestrix {

// One byte per pixel, rows in stored order (bottom-up like the target), `stride` bytes
// apart; a byte of 255 marks a label pixel.
struct StampMask {
  const uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;
  size_t stride = 0;
};

// Writes the mask centred on (x, stored row y): its first stored row goes to row
// y - height/2, its first column to x - width/2. `colour` is 0x00BBGGRR; with `xorMode`
// the colour becomes white and marked pixels are XORed with it. 24-bit targets take the
// colour's bytes, 32-bit ones on their first three bytes, deep ones each component
// times 2^(bits/3 - 8); palette targets are left unchanged.
void DibStampMask(Dib& target, const StampMask& mask, int x, int y, uint32_t colour, bool xorMode);

}  // namespace kestrix
