// Region alignment of the model drivers: edges snapped to the sensor's grid,
// an all-zero region taken as the full frame, and a region below the smallest window
// grown to it on the side where there is room.
#pragma once

#include <cstdint>

#include "base/sensor/cam.h"

namespace ostrel {

struct RoiGrid {
  int32_t column_step = 16;  // left rounded down, right up to multiples of this
  int32_t row_step = 4;      // top rounded down, bottom up
  int32_t min_width = 0;
  int32_t min_height = 0;
  bool snap_only = false;    // only the rounding (binned readouts of some rows)
};

// Aligns `in` inside a frame of `width` x `height`. Where rounding an edge up passes
// the frame's edge (a frame size that is no multiple of the step), the edge stays at
// the frame's edge: the window must stay on the sensor, and it must hold the region
// asked for, which the camera object cuts out of it.
RoiRect AlignRegion(const RoiRect& in, const RoiGrid& grid, int32_t width, int32_t height);

// The window a region asks for in a frame of `width` x `height`: all zero means the whole
// frame; so does a region that is empty or leaves the frame.
RoiRect RegionOrFrame(const RoiRect& in, uint32_t width, uint32_t height);

}  // namespace ostrel
