/*
 * Copies an image's colour table into a palette value and answers nearest-colour queries by linear
 * search, leaving the result in the palette's match table for the inline lookup.
 */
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

unsigned DibSearchPaletteIndex(const DibPalette& palette, int red, int green, int blue) noexcept {
  const uint32_t key = PaletteMatchKey(red, green, blue);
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
  // A colour that shares the slot replaces the former one; storing the full key lets the lookup
  // tell them apart. An empty palette skips the loop and remembers index 0.
  if (key != 0) {
    palette.matched[PaletteMatchSlot(key)] = key;
    palette.matchedIndex[PaletteMatchSlot(key)] = uint8_t(best);
  }
  return best;
}

}  // namespace kestrix
