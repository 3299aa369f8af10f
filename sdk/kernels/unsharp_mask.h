// Unsharp mask of the pipeline's output image: a separable Gaussian blur (our own
// kernel, replicated border) of the image, then every colour sample is pushed away
// from its blurred value by `strength` percent where they differ by more than
// `threshold`. The blur runs in the integer form of its weights where that gives the
// double arithmetic's results exactly (radius 1 to 3), in double otherwise.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "kernels/cpu_dispatch.h"

namespace ostrel {

// Sharpening settings (the pipeline's UsmStrength, UsmRadius, UsmThreshold).
struct UsmSettings {
  int32_t strength = 0;    // percent, 0..500; 0 turns sharpening off
  uint32_t radius = 1;     // 1..10 (clamped); kernel size 2 x radius + 1
  uint32_t threshold = 0;  // low 8 bits (8-bit images) or 16 bits (16-bit images) count
};

// Scratch memory of the unsharp mask. One per pipeline, owned by it and used by its
// frame thread only. Blocks are 256-byte aligned, never cleared (every byte read is
// written first in the same frame), allocated on the first frame that needs them and
// only ever grown, so a pipeline that reserves for the model's largest frame at
// creation never allocates while streaming. Allocation failure throws std::bad_alloc.
class UsmBuffers {
 public:
  // Makes the image block hold at least `imageBytes` and each row block `rowSamples`
  // samples.
  void Reserve(size_t imageBytes, size_t rowSamples);

  size_t image_capacity() const { return image_capacity_; }
  size_t row_capacity() const { return row_capacity_; }
  uint8_t* copy() { return copy_.get(); }        // (row) the input row being combined
  uint8_t* blur() { return blur_.get(); }        // (row) its blurred values
  uint8_t* work() { return work_.get(); }        // (image) rows after the horizontal pass
  uint8_t* padded_row() { return padded_row_.get(); }  // (row) with replicated ends

  // Kernel weights for `radius`, recomputed only when the radius changes.
  const double* WeightsFor(uint32_t radius);

 private:
  struct AlignedFree {
    void operator()(void* p) const;
  };
  using Block = std::unique_ptr<uint8_t[], AlignedFree>;
  static Block Allocate(size_t bytes);

  Block copy_, blur_, work_, padded_row_;
  size_t image_capacity_ = 0;
  size_t row_capacity_ = 0;
  uint32_t weights_radius_ = 0;
  std::array<double, 21> weights_{};
};

inline constexpr uint32_t kUsmMaxRadius = 10;
inline constexpr size_t kUsmMaxTaps = 2 * kUsmMaxRadius + 1;

// One output run of the separable blur from k input runs: the k rows of a vertical
// pass, or k views of one padded row shifted by a pixel each for a horizontal pass.
// Each level has one form; all forms give identical bytes. Pointers need no alignment.
struct UsmBlurForms {
  SimdLevel level;
  // dst[i] = (sum over j of coef[j] x src[j][i] + half) >> shift, half = 2^(shift-1)
  // (0 for shift 0). Needs 0 <= coef[j], sum of coef = 2^shift, shift <= 6.
  void (*taps_fixed8)(const uint8_t* const* src, const int16_t* coef, size_t k, int32_t shift,
                      uint8_t* dst, size_t n);
  void (*taps_fixed16)(const uint16_t* const* src, const int16_t* coef, size_t k,
                       int32_t shift, uint16_t* dst, size_t n);
  // dst[i] = trunc(S / weightSum + 0.5) in double, S = w[0] x src[0][i] + w[1] x
  // src[1][i] + ... added in tap order (non-negative weights).
  void (*taps_double8)(const uint8_t* const* src, const double* w, size_t k, double weightSum,
                       uint8_t* dst, size_t n);
  void (*taps_double16)(const uint16_t* const* src, const double* w, size_t k,
                        double weightSum, uint16_t* dst, size_t n);
};

// The blur kernels of one level. Not guarded: callers check CpuSupportsSimdLevel.
const UsmBlurForms& UsmBlurFormsFor(SimdLevel level);

// The integer form of the blur weights when it gives exactly the double arithmetic's
// results: every weight a multiple of 2^-6 and their sum (in tap order) exactly 1.
// Then each product and partial sum of samples below 2^16 is exact in double, so
// trunc(S + 0.5) equals (S x 2^shift + half) >> shift. Answers false otherwise.
bool UsmFixedWeights(const double* w, size_t k, double weightSum, int16_t* coef, int32_t* shift);

// Sharpens `image` in place: outChannels samples per pixel (1 = grey: every sample;
// 3 or 4: samples 0..2, the fourth is kept), rows padded to 4 bytes. Samples are
// limited to 0..255 >> (8 - bitDepth). useSimd chooses the active vector forms of the
// blur and the combine, else the plain forms; the result is the same. Other channel
// counts and non-positive sizes do nothing.
void UnsharpMask(UsmBuffers& buffers, uint8_t* image, int32_t width, int32_t height,
                 int32_t outChannels, int32_t bitDepth, const UsmSettings& settings, bool useSimd);
// The same for 16-bit samples limited to 0..0xFFFF >> (16 - bitDepth).
void UnsharpMask16(UsmBuffers& buffers, uint16_t* image, int32_t width, int32_t height,
                   int32_t outChannels, int32_t bitDepth, const UsmSettings& settings,
                   bool useSimd);

}  // namespace ostrel
