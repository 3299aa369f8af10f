// Whether raw samples are one frame of the simulated camera's pattern, as its live
// stream sends it: every row is the pattern's row of one frame number, or full scale
// (the bright bar the stream moves over the pattern).
#pragma once

#include <cstddef>
#include <cstdint>

#include "camsim/frame_pattern.h"
#include "camsim/frame_stream.h"

namespace vgrab::testing {

// `samples`: top-down rows of `width` 8-bit samples; frame numbers up to
// `highest_frame` are tried.
inline bool RawIsPatternFrame(const uint8_t* samples, int32_t width, int32_t height, uint64_t highest_frame) {
  const uint32_t bar_rows = camsim::FrameStream::BarRows(0, uint32_t(height)).second;
  const auto row_is = [&](int32_t y, auto sample) {
    for (int32_t x = 0; x < width; ++x)
      if (samples[size_t(y) * size_t(width) + size_t(x)] != sample(x)) return false;
    return true;
  };
  const auto full = [](int32_t) { return uint16_t(255); };
  int64_t number = -1;
  uint32_t bright = 0;
  for (int32_t y = 0; y < height; ++y) {
    const auto pattern = [y, &number](int32_t x) { return camsim::PatternSample(x, y, 0, uint64_t(number), 8); };
    if (number < 0 && !row_is(y, full)) {
      for (int64_t n = 0; n <= int64_t(highest_frame) && number < 0; ++n) {
        number = n;
        if (!row_is(y, pattern)) number = -1;
      }
      if (number < 0) return false;
    } else if (number >= 0 && row_is(y, pattern)) {
      continue;
    } else if (row_is(y, full)) {
      ++bright;
    } else {
      return false;
    }
  }
  return number >= 0 && bright <= bar_rows;
}

}  // namespace vgrab::testing
