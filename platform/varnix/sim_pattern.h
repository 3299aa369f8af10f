// Pictures of the simulated cameras: the simulators' common test chart
// (camsim/test_chart.h) with a bar that moves with the frame number, scaled by
// exposure and gain, plus a fixed pattern of small sensor offsets (the sensor's
// noise) that Varnix_Dfc removes again.
#pragma once

#include "varnix.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace varnix {

struct PatternLayout {
  int width = 0;
  int height = 0;
  bool mono = false;        // 8-bit grey with a grey palette; else 24-bit BGR
  int64_t frame = 0;        // where the bar stands
  int32_t exposure_us = 10000;
  int32_t gain_percent = 100;
  bool hflip = false;
  bool vflip = false;
  bool grey = false;        // 24-bit with equal channels
  bool negative = false;
};

// Bytes per padded row.
size_t RowStride(int width, int bits);

// A header for `width` x `height` rows of `bits` (the palette is not part of it).
VarnixBitmapHeader MakeHeader(int width, int height, int bits);

// Renders rows bottom-up into `out` (resized), with `header` followed by a grey
// palette when mono: `header_block` receives 40 bytes, or 40 + 1024.
void RenderPattern(const PatternLayout& layout, std::vector<uint8_t>& out, std::vector<uint8_t>& header_block);

// The sensor's fixed offset (0..7) at sensor pixel (x, y), channel c.
uint8_t FixedOffset(int x, int y, int c);

// Subtracts the fixed offsets from 24-bit bottom-up rows in the sensor's orientation.
void SubtractFixedPattern(uint8_t* rows, int width, int height);

// A JFIF stream of 24-bit bottom-up BGR rows; empty when encoding fails.
std::vector<uint8_t> EncodeJpeg(const uint8_t* rows, int width, int height, int quality);

}  // namespace varnix
