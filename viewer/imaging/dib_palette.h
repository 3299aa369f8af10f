#pragma once
// A colour table as a value: the palette that the samplers and the automatic
// contrast match colours against.

#include <array>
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

// Index of the entry nearest to (red, green, blue): the smallest squared distance,
// the lowest index winning ties. 0 for an empty palette.
unsigned DibNearestPaletteIndex(const DibPalette& palette, int red, int green, int blue) noexcept;

}  // namespace kestrix
