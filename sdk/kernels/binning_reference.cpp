/*
 * Builds a binned image in a new frame, one output sample at a time, leaving the source unchanged.
 * Each output adds up factor x factor source samples in 64 bits, and one shared step then reduces
 * that total by the chosen arithmetic. The raw and RGB paths differ in which samples they gather,
 * not in how they size or finish the output.
 */
#include "kernels/binning_reference.h"

#include <algorithm>

namespace ostrel::reference {
namespace {

// Rounds the quotient down to even, so 17 / 3 = 5 gives 4 and 15 / 8 = 1 gives 0, an empty image.
// The factor must not be zero.
uint32_t EvenQuotient(uint32_t n, uint32_t f) { return (n / f) / 2 * 2; }

uint32_t Finish(uint64_t sum, uint32_t factor, BinArith arith, uint32_t bitDepth,
                uint32_t sampleBits) {
  const uint64_t widthMax = (uint64_t{1} << sampleBits) - 1;
  switch (arith) {
    case BinArith::SaturatingSum:
      // The clip follows bitDepth, not the storage width: four 12-bit samples of 4095 sum to 16380
      // and give 4095.
      return uint32_t(std::min<uint64_t>(sum, (uint64_t{1} << bitDepth) - 1));
    case BinArith::UnclippedSum:
      return uint32_t(std::min<uint64_t>(sum, widthMax));
    case BinArith::PlainSum:
      // Wraps instead of clipping: four 255s sum to 1020, which leaves 252 in 8 bits.
      return uint32_t(sum & widthMax);
    case BinArith::Average:
      return uint32_t(sum / (uint64_t{factor} * factor));
  }
  return 0;
}

}  // namespace

BinnedFrame BinRaw(const std::vector<uint32_t>& source, uint32_t width, uint32_t height,
                   uint32_t factor, BinArith arith, uint32_t bitDepth, uint32_t sampleBits,
                   bool colour) {
  BinnedFrame out;
  out.width = EvenQuotient(width, factor);
  out.height = EvenQuotient(height, factor);
  out.samples.assign(size_t(out.width) * out.height, 0);
  // Rows step by the full source width, so remainder columns are skipped; at() throws if the
  // source is too short.
  const auto at = [&](uint64_t row, uint64_t col) { return uint64_t{source.at(row * width + col)}; };
  for (uint32_t i = 0; i < out.height; ++i) {
    for (uint32_t j = 0; j < out.width; ++j) {
      uint64_t sum = 0;
      if (colour) {
        // Cell (I, J) of 2 x 2 outputs reads the 2f x 2f block at (2f*I, 2f*J); phase
        // (p, q) takes the same-phase samples of that block.
        const uint64_t cellRow = i / 2, p = i % 2, cellCol = j / 2, q = j % 2;
        // Steps of 2 stay on one phase: at factor 2, output (1, 1) reads rows 1 and 3 of columns 1
        // and 3.
        for (uint64_t k = 0; k < factor; ++k)
          for (uint64_t l = 0; l < factor; ++l)
            sum += at(2 * factor * cellRow + p + 2 * k, 2 * factor * cellCol + q + 2 * l);
      } else {
        for (uint64_t k = 0; k < factor; ++k)
          for (uint64_t l = 0; l < factor; ++l) sum += at(uint64_t{factor} * i + k, uint64_t{factor} * j + l);
      }
      out.samples[size_t(i) * out.width + j] = Finish(sum, factor, arith, bitDepth, sampleBits);
    }
  }
  return out;
}

BinnedFrame BinRgb888(const std::vector<uint32_t>& source, uint32_t width, uint32_t height,
                      uint32_t factor, BinArith arith) {
  BinnedFrame out;
  out.width = EvenQuotient(width, factor);
  out.height = EvenQuotient(height, factor);
  out.samples.assign(size_t(out.width) * out.height * 3, 0);
  for (uint32_t y = 0; y < out.height; ++y)
    for (uint32_t x = 0; x < out.width; ++x)
      for (uint32_t c = 0; c < 3; ++c) {
        uint64_t sum = 0;
        for (uint64_t r = uint64_t{factor} * y; r < uint64_t{factor} * (y + 1); ++r)
          for (uint64_t col = uint64_t{factor} * x; col < uint64_t{factor} * (x + 1); ++col)
            sum += source.at((r * width + col) * 3 + c);
        // With depth and width both 8, SaturatingSum and UnclippedSum both clip at 255; only
        // PlainSum wraps.
        out.samples[(size_t(y) * out.width + x) * 3 + c] = Finish(sum, factor, arith, 8, 8);
      }
  return out;
}

}  // namespace ostrel::reference
