#include "dib_palette.h"

namespace kestrix {

DibPalette DibCreatePalette(const Dib& dib) noexcept {
  DibPalette palette;
  const RGBQUAD* table = DibColours(dib);
  if (table == nullptr) return palette;
  palette.count = DibPaletteCount(dib);
  for (unsigned i = 0; i < palette.count; ++i) {
    palette.colours[i] = {table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue};
  }
  return palette;
}

unsigned DibNearestPaletteIndex(const DibPalette& palette, int red, int green, int blue) noexcept {
  const bool cacheable = (red | green | blue) >= 0 && red < 256 && green < 256 && blue < 256;
  const uint32_t key = 0x1000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
  const size_t slot = ((key * 2654435761u) >> 20) & 4095u;
  if (cacheable && palette.matched[slot] == key) return palette.matchedIndex[slot];
  unsigned best = 0;
  int bestDistance = -1;
  for (unsigned i = 0; i < palette.count; ++i) {
    const PaletteColour& c = palette.colours[i];
    const int dr = c.red - red, dg = c.green - green, db = c.blue - blue;
    const int distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      bestDistance = distance;
      best = i;
      if (distance == 0) break;
    }
  }
  if (cacheable) {
    palette.matched[slot] = key;
    palette.matchedIndex[slot] = uint8_t(best);
  }
  return best;
}

}  // namespace kestrix
