// Test-only reference demosaics: plain per-pixel code written straight from the
// behaviour the kernels must have, sharing nothing with them. Slow on purpose; every
// kernel test and the fuzz target compare the kernels against it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace demosaic_reference {

struct RefInput {
  int width = 0;
  int height = 0;
  const uint32_t* raw = nullptr;  // width * height samples, row 0 first
  int bayer_index = 0;         // 0..3
  const uint8_t* table = nullptr;  // 16-entry arrangement table
  int bit_depth = 8;           // 8 for 8-bit samples, 8..16 for 16-bit samples
  bool wide = false;           // 16-bit samples and output
  int channels = 3;            // 3 or 4 output samples per pixel
  bool upside_down = false;    // set: image row y in output row y
  bool bgr = true;             // byte order (only the homogeneity method reads it)
};

// Output row length in bytes for the layout the kernels write.
size_t RefStrideBytes(int width, int channels, bool wide);

// Applies one method to `out` (a whole output buffer, which keeps what no step
// writes). Methods: 0 bilinear, 1 gradients (VNG), 2 edge-directed, 3 homogeneity (AHD).
void RefDemosaic(int method, const RefInput& in, std::vector<uint8_t>& out);

// The table the pipeline keeps for a byte order (blue first when bgr).
void RefArrangementTable(bool bgr, uint8_t table[16]);

}  // namespace demosaic_reference
