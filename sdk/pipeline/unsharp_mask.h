// Unsharp mask of the pipeline's output image: a separable Gaussian blur (our own
// kernel, replicated border) of a copy of the image, then every colour sample is
// pushed away from its blurred value by `strength` percent where they differ by more
// than `threshold`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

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
  // Makes each image block hold at least `imageBytes` and each row block
  // `rowSamples` samples.
  void Reserve(size_t imageBytes, size_t rowSamples);

  size_t image_capacity() const { return image_capacity_; }
  size_t row_capacity() const { return row_capacity_; }
  uint8_t* copy() { return copy_.get(); }        // the input image as it came
  uint8_t* blur() { return blur_.get(); }        // the blurred image
  uint8_t* work() { return work_.get(); }        // after the horizontal pass
  uint8_t* padded_row() { return padded_row_.get(); }  // one row with replicated ends
  double* sums() { return sums_.get(); }         // one row of tap sums

  // Kernel weights for `radius`, recomputed only when the radius changes.
  const double* WeightsFor(uint32_t radius);

 private:
  struct AlignedFree {
    void operator()(void* p) const;
  };
  using Block = std::unique_ptr<uint8_t[], AlignedFree>;
  static Block Allocate(size_t bytes);

  Block copy_, blur_, work_, padded_row_;
  std::unique_ptr<double[], AlignedFree> sums_;
  size_t image_capacity_ = 0;
  size_t row_capacity_ = 0;
  uint32_t weights_radius_ = 0;
  std::array<double, 21> weights_{};
};

inline constexpr uint32_t kUsmMaxRadius = 10;

// Sharpens `image` in place: outChannels samples per pixel (1 = grey: every sample;
// 3 or 4: samples 0..2, the fourth is kept), rows padded to 4 bytes. Samples are
// limited to 0..255 >> (8 - bitDepth). useSimd chooses the active vector form of the
// combine step, else the plain form; the result is the same. Other channel counts
// and non-positive sizes do nothing.
void UnsharpMask(UsmBuffers& buffers, uint8_t* image, int32_t width, int32_t height,
                 int32_t outChannels, int32_t bitDepth, const UsmSettings& settings, bool useSimd);
// The same for 16-bit samples limited to 0..0xFFFF >> (16 - bitDepth).
void UnsharpMask16(UsmBuffers& buffers, uint16_t* image, int32_t width, int32_t height,
                   int32_t outChannels, int32_t bitDepth, const UsmSettings& settings,
                   bool useSimd);

}  // namespace ostrel
