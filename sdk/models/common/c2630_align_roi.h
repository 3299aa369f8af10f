// Region alignment of the C2630 cameras' sensors: top and bottom to even rows, left and
// right to the sensor's column grid (left down, right up), then widened to the sensor's
// least window inside the current resolution. All four zero is the whole resolution.
#pragma once

#include <cstdint>

#include "base/sensor/cam.h"

namespace ostrel::models::cmos_a {

struct C2630RoiRule {
  int32_t grid;        // columns: left and right become multiples of it
  int32_t min_width;   // the least window
  int32_t min_height;
};

// `width` x `height`: the current resolution's row.
RoiRect AlignRoiC2630(const RoiRect& request, const C2630RoiRule& rule, int32_t width, int32_t height);

}  // namespace ostrel::models::cmos_a
