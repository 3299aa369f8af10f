#include "pipeline/unsharp_mask.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "pipeline/vector_routines.h"
#include "pipeline/vector_routines_tables.h"

namespace ostrel {

void UsmBuffers::AlignedFree::operator()(void* p) const { std::free(p); }

UsmBuffers::Block UsmBuffers::Allocate(size_t bytes) {
  constexpr size_t kAlign = 256;
  const size_t rounded = (std::max<size_t>(bytes, 1) + kAlign - 1) & ~(kAlign - 1);
  void* p = std::aligned_alloc(kAlign, rounded);
  if (p == nullptr) throw std::bad_alloc();
  return Block(static_cast<uint8_t*>(p));
}

void UsmBuffers::Reserve(size_t imageBytes, size_t rowSamples) {
  if (imageBytes > image_capacity_) {
    // Old contents are never needed again: free first so peak memory stays low.
    copy_.reset(); blur_.reset(); work_.reset();
    copy_ = Allocate(imageBytes);
    blur_ = Allocate(imageBytes);
    work_ = Allocate(imageBytes);
    image_capacity_ = imageBytes;
  }
  if (rowSamples > row_capacity_) {
    padded_row_.reset(); sums_.reset();
    // Room for 16-bit samples plus the replicated ends (up to kUsmMaxRadius pixels of
    // up to 4 samples on each side).
    padded_row_ = Allocate((rowSamples + 2 * kUsmMaxRadius * 4) * sizeof(uint16_t));
    sums_.reset(reinterpret_cast<double*>(Allocate(rowSamples * sizeof(double)).release()));
    row_capacity_ = rowSamples;
  }
}

const double* UsmBuffers::WeightsFor(uint32_t radius) {
  if (radius != weights_radius_) {
    GetGaussianKernel(weights_.data(), static_cast<int32_t>(2 * radius + 1));
    weights_radius_ = radius;
  }
  return weights_.data();
}

namespace {

template <class T>
T RoundedSum(double sum, double weightSum) {
  return static_cast<T>(sum / weightSum + 0.5);
}

// Horizontal pass of one row of `width` pixels of `c` samples: taps reach `e` pixels
// to each side, the row ends repeated beyond the image.
template <class T>
void BlurRow(const T* src, T* dst, T* padded, double* sums, size_t width, size_t c,
             const double* w, size_t k, double weightSum) {
  const size_t e = k / 2;
  const size_t n = width * c;
  for (size_t p = 0; p < e; ++p) {
    std::memcpy(padded + p * c, src, c * sizeof(T));
    std::memcpy(padded + (e + width + p) * c, src + (width - 1) * c, c * sizeof(T));
  }
  std::memcpy(padded + e * c, src, n * sizeof(T));
  // Tap by tap over the whole row: each sum still adds its taps in order 0..k-1.
  for (size_t i = 0; i < n; ++i) sums[i] = w[0] * padded[i];
  for (size_t j = 1; j < k; ++j) {
    const T* tap = padded + j * c;
    for (size_t i = 0; i < n; ++i) sums[i] += w[j] * tap[i];
  }
  for (size_t i = 0; i < n; ++i) dst[i] = RoundedSum<T>(sums[i], weightSum);
}

// Vertical pass producing row y from the horizontally blurred rows.
template <class T>
void BlurColumnStep(const T* src, size_t stride, T* dst, double* sums, size_t n, int32_t y,
                    int32_t height, const double* w, size_t k, double weightSum) {
  const int32_t e = static_cast<int32_t>(k / 2);
  for (size_t j = 0; j < k; ++j) {
    const int32_t sy = std::clamp(y + static_cast<int32_t>(j) - e, 0, height - 1);
    const T* row = src + static_cast<size_t>(sy) * stride;
    if (j == 0) {
      for (size_t i = 0; i < n; ++i) sums[i] = w[0] * row[i];
    } else {
      for (size_t i = 0; i < n; ++i) sums[i] += w[j] * row[i];
    }
  }
  for (size_t i = 0; i < n; ++i) dst[i] = RoundedSum<T>(sums[i], weightSum);
}

template <class T>
void Sharpen(UsmBuffers& buffers, T* image, int32_t width, int32_t height, int32_t outChannels,
             T max, const UsmSettings& settings, uint32_t threshold, bool useSimd) {
  if (image == nullptr || width <= 0 || height <= 0) return;
  if (outChannels != 1 && outChannels != 3 && outChannels != 4) return;
  // 100 % gives 128, a shift by 7 then moves a sample by exactly its difference.
  const int32_t amount = static_cast<int32_t>(static_cast<int64_t>(std::clamp(settings.strength, 0, 500)) * 128 / 100);
  if (amount <= 0) return;

  const size_t c = static_cast<size_t>(outChannels);
  const size_t n = static_cast<size_t>(width) * c;
  const size_t stride = sizeof(T) == 1 ? RowBytes8(n) : RowSamples16(n);
  const size_t imageBytes = stride * static_cast<size_t>(height) * sizeof(T);
  buffers.Reserve(imageBytes, n);

  T* copy = reinterpret_cast<T*>(buffers.copy());
  T* blur = reinterpret_cast<T*>(buffers.blur());
  T* work = reinterpret_cast<T*>(buffers.work());
  std::memcpy(copy, image, imageBytes);

  const uint32_t radius = std::clamp<uint32_t>(settings.radius, 1, kUsmMaxRadius);
  const size_t k = 2 * radius + 1;
  const double* w = buffers.WeightsFor(radius);
  double weightSum = 0;
  for (size_t j = 0; j < k; ++j) weightSum += w[j];

  // The fourth sample of a four-sample pixel is blurred with the others (simpler than
  // skipping it) and never used.
  T* padded = reinterpret_cast<T*>(buffers.padded_row());
  for (int32_t y = 0; y < height; ++y) {
    const size_t offset = static_cast<size_t>(y) * stride;
    BlurRow(copy + offset, work + offset, padded, buffers.sums(), static_cast<size_t>(width), c, w, k, weightSum);
  }
  for (int32_t y = 0; y < height; ++y)
    BlurColumnStep(work, stride, blur + static_cast<size_t>(y) * stride, buffers.sums(), n, y, height, w, k, weightSum);

  const SimdLevel level = useSimd ? ActiveSimdLevel() : SimdLevel::kPlain;
  if constexpr (sizeof(T) == 1) {
    UsmCombineRows(level, copy, blur, image, width, height, outChannels, amount, threshold, max);
  } else {
    UsmCombineRows16(level, copy, blur, image, width, height, outChannels, amount, threshold, max);
  }
}

}  // namespace

void UnsharpMask(UsmBuffers& buffers, uint8_t* image, int32_t width, int32_t height,
                 int32_t outChannels, int32_t bitDepth, const UsmSettings& settings, bool useSimd) {
  const auto max = static_cast<uint8_t>(0xFFu >> (8 - std::clamp(bitDepth, 1, 8)));
  Sharpen<uint8_t>(buffers, image, width, height, outChannels, max, settings,
                   settings.threshold & 0xFFu, useSimd);
}

void UnsharpMask16(UsmBuffers& buffers, uint16_t* image, int32_t width, int32_t height,
                   int32_t outChannels, int32_t bitDepth, const UsmSettings& settings,
                   bool useSimd) {
  const auto max = static_cast<uint16_t>(0xFFFFu >> (16 - std::clamp(bitDepth, 1, 16)));
  Sharpen<uint16_t>(buffers, image, width, height, outChannels, max, settings,
                    settings.threshold & 0xFFFFu, useSimd);
}

}  // namespace ostrel
