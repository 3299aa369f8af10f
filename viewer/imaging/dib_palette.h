#pragma once
// A colour table as a value: the palette that the samplers and the automatic
// contrast match colours against.

#include <array>
#include <cstddef>
#include <cstdint>

#include "dib.h"

namespace kestrix {

struct PaletteColour {
  uint8_t red = 0;
  uint8_t green = 0;
  uint8_t blue = 0;
};

struct DibPalette {
  uint16_t count = 0;  // 2, 16 or 256; 0 for an image without colour table
  std::array<PaletteColour, 256> colours{};
  // Colours already matched (0x1RRGGBB, 0 for an empty slot) and their entries, so
  // that the samplers search once per distinct colour. Written by the lookup: a
  // palette belongs to the one thread that samples with it.
  mutable std::array<uint32_t, 4096> matched{};
  mutable std::array<uint8_t, 4096> matchedIndex{};
};

// The colour table of a 1-, 4- or 8-bit image (2, 16 or 256 entries); count 0
// for other images.
DibPalette DibCreatePalette(const Dib& dib) noexcept;

// The remembered-match key of a colour (0x1RRGGBB; 0, never remembered, for values
// outside 0..255) and its slot.
inline uint32_t PaletteMatchKey(int red, int green, int blue) noexcept {
  if ((red | green | blue) < 0 || red > 255 || green > 255 || blue > 255) return 0;
  return 0x1000000u | uint32_t(red) << 16 | uint32_t(green) << 8 | uint32_t(blue);
}
inline size_t PaletteMatchSlot(uint32_t key) noexcept { return ((key * 2654435761u) >> 20) & 4095u; }

// Searches the table for DibNearestPaletteIndex and remembers the match.
unsigned DibSearchPaletteIndex(const DibPalette& palette, int red, int green, int blue) noexcept;

// Index of the entry nearest to (red, green, blue): the smallest squared distance,
// the lowest index winning ties. 0 for an empty palette. Inline: the samplers ask
// once per pixel, and nearly every answer is a remembered one.
inline unsigned DibNearestPaletteIndex(const DibPalette& palette, int red, int green, int blue) noexcept {
  const uint32_t key = PaletteMatchKey(red, green, blue);
  const size_t slot = PaletteMatchSlot(key);
  if (key != 0 && palette.matched[slot] == key) return palette.matchedIndex[slot];
  return DibSearchPaletteIndex(palette, red, green, blue);
}

}  // namespace kestrix
