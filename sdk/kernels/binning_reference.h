// Out-of-place model of software binning for tests and fuzzing. Written from the
// behaviour alone (per output cell and phase), sharing nothing with the kernels.
#pragma once

#include <cstdint>
#include <vector>

namespace ostrel::reference {

enum class BinArith { SaturatingSum, UnclippedSum, PlainSum, Average };

struct BinnedFrame {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint32_t> samples;  // width x height (x channels) values
};

// Raw frame of `width` x `height` samples of `sampleBits` (8 or 16) bits.
BinnedFrame BinRaw(const std::vector<uint32_t>& source, uint32_t width, uint32_t height,
                   uint32_t factor, BinArith arith, uint32_t bitDepth, uint32_t sampleBits,
                   bool colour);

// RGB888 frame of `width` x `height` pixels, three samples each.
BinnedFrame BinRgb888(const std::vector<uint32_t>& source, uint32_t width, uint32_t height,
                      uint32_t factor, BinArith arith);

}  // namespace ostrel::reference
