// Whether raw samples are one frame of a simulated camera's live stream: the test
// chart as its sensor reads it (mono, or through the mosaic the raw code names), every
// row that of one of the stream's noise frames, or full scale (the bright bar the
// stream moves over the chart).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "camsim/frame_stream.h"
#include "camsim/test_chart.h"

namespace vgrab::testing {

// The layout a live simulated camera with raw code `fourcc` reads the chart with.
inline camsim::ChartLayout LiveChartLayout(uint32_t fourcc) {
  camsim::ChartLayout layout;
  layout.mono = fourcc == 0x59595959u;  // "YYYY"
  if (!layout.mono) layout.cfa = fourcc;
  layout.noise = 0.01f;
  return layout;
}

// How far a sample of a simulated camera held at its default exposure may be from the
// chart as drawn, in full scales, where a readout's line period does not divide that
// time: the exposure is rounded to whole lines (half a percent), and the noise is added
// to the light it has. Far below what a mirrored, turned or colour-swapped frame moves
// a sample by (the chart's features differ by a quarter of full scale and more).
inline constexpr double kLineRoundedLight = 0.02;

// `samples`: top-down rows of `width` samples, one byte each at 8 bits, two
// (little-endian) above. `light`: how far, in full scales, a sample may be from the
// chart as drawn (0: every sample as drawn).
inline bool RawIsChartFrame(const uint8_t* samples, int32_t width, int32_t height, int bits,
                            uint32_t fourcc, double light = 0) {
  const camsim::ChartLayout layout = LiveChartLayout(fourcc);
  const uint32_t bar_rows = camsim::FrameStream::BarRows(0, uint32_t(height)).second;
  const uint16_t full = uint16_t((1u << bits) - 1);
  const auto at = [&](int32_t x, int32_t y) {
    const size_t i = size_t(y) * size_t(width) + size_t(x);
    return bits > 8 ? uint16_t(samples[2 * i] | samples[2 * i + 1] << 8) : uint16_t(samples[i]);
  };
  // A row of the moving bar: full scale, less the light the frame lacks (as the chart).
  const auto row_full = [&](int32_t y) {
    for (int32_t x = 0; x < width; ++x)
      if (int32_t(full) - int32_t(at(x, y)) > int32_t(light * full)) return false;
    return true;
  };
  // The colour a cell of the mosaic sees (0 red, 1 green, 2 blue), as the code names it.
  const auto cell_of = [&](int32_t x, int32_t y) -> uint32_t {
    if (layout.mono) return 0;
    const char c = char(fourcc >> (8 * (2 * (x & 1) + (y & 1))));
    return c == 'R' ? 0 : c == 'B' ? 2 : 1;
  };
  const auto row_of = [&](int32_t y, uint64_t n) {
    for (int32_t x = 0; x < width; ++x) {
      const uint16_t drawn =
          camsim::ChartSample(layout, uint32_t(x), uint32_t(y), cell_of(x, y), uint32_t(width),
                              uint32_t(height), n, uint8_t(bits));
      if (std::abs(int32_t(at(x, y)) - int32_t(drawn)) > int32_t(light * full)) return false;
    }
    return true;
  };
  int64_t number = -1;
  uint32_t bright = 0;
  for (int32_t y = 0; y < height; ++y) {
    if (number < 0 && !row_full(y)) {
      for (uint64_t n = 0; n < camsim::FrameStream::kChartNoiseFrames && number < 0; ++n)
        if (row_of(y, n)) number = int64_t(n);
      if (number < 0) return false;
    } else if (number >= 0 && row_of(y, uint64_t(number))) {
      continue;
    } else if (row_full(y)) {
      ++bright;
    } else {
      return false;
    }
  }
  return number >= 0 && bright <= bar_rows;
}

}  // namespace vgrab::testing
