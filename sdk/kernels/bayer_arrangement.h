// Bayer arrangements: the 2 x 2 colour pattern of a raw frame counted from its first
// row and first column, and the table that maps each cell to an output sample position.
//
// Index 0 = G R / B G, 1 = R G / G B, 2 = B G / G R, 3 = G B / R G (first row / second
// row). Arrangement tables hold four groups of four entries, one group per index; entry
// [4 * index + 2 * (x & 1) + (y & 1)] is the output position (0, 1 or 2) of the colour
// at column x, row y. Green is always position 1.
#pragma once

#include <array>
#include <cstdint>

namespace ostrel {

using ArrangementTable = std::array<uint8_t, 16>;

// Blue first (ColorBGR set): red at position 2, blue at 0.
inline constexpr ArrangementTable kArrangementBgr = {1, 0, 2, 1, 2, 1, 1, 0,
                                                     0, 1, 1, 2, 1, 2, 0, 1};
// Red first (ColorBGR clear): red at position 0, blue at 2.
inline constexpr ArrangementTable kArrangementRgb = {1, 2, 0, 1, 0, 1, 1, 2,
                                                     2, 1, 1, 0, 1, 0, 2, 1};

constexpr const ArrangementTable& ArrangementFor(bool color_bgr) {
  return color_bgr ? kArrangementBgr : kArrangementRgb;
}

// Four-character codes that callers exchange for an arrangement, characters in memory
// order naming the cells (x even, y even), (x even, y odd), (x odd, y even), (x odd, y odd).
inline constexpr uint32_t kFourccGbrg = 0x47524247;  // "GBRG", index 0
inline constexpr uint32_t kFourccRggb = 0x42474752;  // "RGGB", index 1
inline constexpr uint32_t kFourccBggr = 0x52474742;  // "BGGR", index 2
inline constexpr uint32_t kFourccGrbg = 0x47425247;  // "GRBG", index 3
inline constexpr std::array<uint32_t, 4> kBayerFourcc = {kFourccGbrg, kFourccRggb, kFourccBggr,
                                                         kFourccGrbg};

// How the four-character codes name a pattern. The library's codes (the catalogue's
// names, the raw format, the demosaic callback, Ostrel_deBayerV2) list the cells column
// by column: (x 0, y 0), (x 0, y 1), (x 1, y 0), (x 1, y 1), so "GBRG" is G R / B G.
// Files name a pattern row by row: the first row's two cells, then the second row's
// (FITS BAYERPAT, SER colour id), so that same pattern is "GRBG" there. Every writer
// converts with FileOrderOf; nothing else turns one naming into the other.
constexpr uint32_t FileOrderOf(uint32_t fourcc) {
  // Exchanges the second and third characters: cells (0, 1) and (1, 0).
  return (fourcc & 0xFF0000FFu) | (fourcc & 0x0000FF00u) << 8 | (fourcc & 0x00FF0000u) >> 8;
}
// The converse: a row-by-row name of a file to the library's code (the same exchange).
constexpr uint32_t LibraryOrderOf(uint32_t file_order) { return FileOrderOf(file_order); }

// The library's code of a pattern seen from an origin moved by (dx, dy) cells: an odd
// x exchanges the columns, an odd y the rows.
constexpr uint32_t ShiftedFourcc(uint32_t fourcc, int32_t dx, int32_t dy) {
  uint8_t c[4] = {uint8_t(fourcc), uint8_t(fourcc >> 8), uint8_t(fourcc >> 16), uint8_t(fourcc >> 24)};
  auto swap = [&c](int a, int b) {
    const uint8_t t = c[a];
    c[a] = c[b];
    c[b] = t;
  };
  if ((dx & 1) != 0) {  // columns: (0, y) <-> (1, y)
    swap(0, 2);
    swap(1, 3);
  }
  if ((dy & 1) != 0) {  // rows: (x, 0) <-> (x, 1)
    swap(0, 1);
    swap(2, 3);
  }
  return uint32_t(c[0]) | uint32_t(c[1]) << 8 | uint32_t(c[2]) << 16 | uint32_t(c[3]) << 24;
}
static_assert(ShiftedFourcc(0x42474752u /* RGGB */, 1, 0) == 0x47524247u /* GBRG */);
static_assert(FileOrderOf(0x47524247u /* GBRG */) == 0x47425247u /* GRBG */);

// Arrangement index of a code; any code that is not one of the four is index 0.
constexpr uint8_t ArrangementFromFourcc(uint32_t fourcc) {
  for (uint8_t i = 1; i < 4; ++i)
    if (kBayerFourcc[i] == fourcc) return i;
  return 0;
}

// True when group `index` of `table` is a Bayer pattern: greens on one diagonal, the
// other diagonal holding positions 0 and 2. The kernels refuse any other table, since
// a cell without neighbours of some colour has no mean to take.
constexpr bool IsBayerGroup(const uint8_t* table, uint8_t index) {
  if (table == nullptr || index > 3) return false;
  const uint8_t* g = table + 4 * index;  // (0,0), (0,1), (1,0), (1,1)
  const bool main_green = g[0] == 1 && g[3] == 1 && g[1] + g[2] == 2 && g[1] != 1;
  const bool anti_green = g[1] == 1 && g[2] == 1 && g[0] + g[3] == 2 && g[0] != 1;
  return main_green || anti_green;
}

}  // namespace ostrel
