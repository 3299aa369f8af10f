// The CmosQ cameras' 8-bit linear tables (handed to the pipeline at construction as
// put_Linear would, no 16-bit table) and row 8's colour matrix. The tables are
// compile-time ramps through a few knots: monotone from 0 to 255, the darkest inputs
// held at or near 0.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "models/cmos_b/cmosq_state.h"

namespace ostrel {
class PlBase;
}

namespace ostrel::models::cmos_b {

struct CmosQLinearKnot {
  uint8_t in;
  uint8_t out;
};

using CmosQLinearTable = std::array<uint8_t, 256>;

// Straight lines between the knots (inputs ascending, the first at 0, the last at
// 255), truncated.
template <std::size_t N>
constexpr CmosQLinearTable LinearTableThrough(const std::array<CmosQLinearKnot, N>& knots) {
  CmosQLinearTable out{};
  for (std::size_t k = 0; k + 1 < N; ++k) {
    const CmosQLinearKnot a = knots[k], b = knots[k + 1];
    for (int x = a.in; x <= b.in; ++x) {
      out[std::size_t(x)] = uint8_t(a.out + (x - a.in) * (b.out - a.out) / (b.in - a.in));
    }
  }
  return out;
}

namespace cmosq_linear {
using K = CmosQLinearKnot;
// Starting 0, 0, 1, 1, 2, 2: rows 1; 3 to 6; 8, 9 and 18.
inline constexpr CmosQLinearTable kRow1 =
    LinearTableThrough(std::to_array<K>({{0, 0}, {8, 4}, {64, 56}, {160, 170}, {255, 255}}));
inline constexpr CmosQLinearTable kRows3To6 =
    LinearTableThrough(std::to_array<K>({{0, 0}, {8, 4}, {48, 40}, {128, 136}, {255, 255}}));
inline constexpr CmosQLinearTable kRows8 =
    LinearTableThrough(std::to_array<K>({{0, 0}, {8, 4}, {32, 24}, {96, 104}, {255, 255}}));
// The first four to eight inputs black: rows 10; 11, 13, 14 and 16; 12; 15.
inline constexpr CmosQLinearTable kRow10 =
    LinearTableThrough(std::to_array<K>({{0, 0}, {5, 0}, {64, 72}, {255, 255}}));
inline constexpr CmosQLinearTable kRows11 =
    LinearTableThrough(std::to_array<K>({{0, 0}, {7, 0}, {80, 96}, {255, 255}}));
inline constexpr CmosQLinearTable kRow12 =
    LinearTableThrough(std::to_array<K>({{0, 0}, {3, 0}, {48, 56}, {255, 255}}));
inline constexpr CmosQLinearTable kRow15 =
    LinearTableThrough(std::to_array<K>({{0, 0}, {6, 0}, {96, 112}, {255, 255}}));
}  // namespace cmosq_linear

// By row; null: the row installs none (rows 2, 7 and 17).
inline constexpr std::array<const CmosQLinearTable*, kCmosQRows> kCmosQLinearTables = {
    &cmosq_linear::kRow1,   nullptr,                 &cmosq_linear::kRows3To6, &cmosq_linear::kRows3To6,
    &cmosq_linear::kRows3To6, &cmosq_linear::kRows3To6, nullptr,              &cmosq_linear::kRows8,
    &cmosq_linear::kRows8,  &cmosq_linear::kRow10,   &cmosq_linear::kRows11,  &cmosq_linear::kRow12,
    &cmosq_linear::kRows11, &cmosq_linear::kRows11,  &cmosq_linear::kRow15,   &cmosq_linear::kRows11,
    nullptr,                &cmosq_linear::kRows8,
};
static_assert(kCmosQLinearTables.size() == kCmosQRows);

// Installs `row`'s table in `base` (and its 8-bit pipeline, where one exists); nothing
// for a row without one.
void InstallCmosQLinearTable(PlBase& base, uint8_t row);

// Row 8's colour matrix, rows of the matrix one after another (each row sums to 1),
// used when the opened device is product 0x6510.
inline constexpr uint16_t kCmosQ08MatrixProduct = 0x6510;
inline constexpr std::array<double, 9> kCmosQ08ColourMatrix = {
    2.05365, -1.15287, 0.0992214, -0.420908, 1.83723, -0.41632, -0.180996, -1.2638, 2.4448,
};

// On product 0x6510: the matrix into the pipeline, then the initial white balance once
// when `wb_pending` is set (it is cleared). Answers whether the matrix was set; on
// another product nothing changes.
bool ApplyCmosQ08ColourMatrix(PlBase& base, uint16_t product_id, bool& wb_pending);

}  // namespace ostrel::models::cmos_b
