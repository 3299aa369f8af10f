// Region helpers shared by the sensor bases and the device parts: sensor alignment,
// the check of multi-region requests and their split into a column/row grid.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "base/sensor/cam.h"

namespace ostrel {

inline constexpr uint64_t kModelFlagEvenRoi = 0x8;  // bit 3: regions on even edges

// Odd left/top edges lowered and odd right/bottom edges raised by 1 on models with
// flag bit 3; all zero (the full frame) on the others.
RoiRect AlignRoi(const RoiRect& rect, uint64_t model_flags);

// Checks a multi-region request and grows `result` by it. Regions sharing the first
// one's columns (rows) give the result those edges; otherwise every region needs
// edges divisible by the alignment (x_align, y_align), a size divisible by the step
// (width_step, height_step) and no overlap with an earlier region in that direction,
// and the sizes add to the result's right (bottom) edge. So a region list must form
// one column or one row: a 2-D grid always overlaps and is refused (SplitRoiGrid
// serves grids of transports that apply them themselves). E_INVALIDARG on any
// violation or a zero step, with `result` unchanged.
HRESULT CheckRoiN(RoiRect* result, const RoiRect* rects, uint32_t count, uint32_t x_align,
                  uint32_t y_align, uint32_t width_step, uint32_t height_step);

using EdgePair = std::array<int32_t, 2>;  // left/right or top/bottom

// Splits regions given row by row into the x ranges of the columns and the y ranges
// of the rows; E_INVALIDARG unless they form a full grid (lists then untouched).
HRESULT SplitRoiGrid(const RoiRect* rects, uint32_t count, std::vector<EdgePair>& columns,
                     std::vector<EdgePair>& rows);

}  // namespace ostrel
