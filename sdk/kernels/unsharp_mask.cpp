#include "kernels/unsharp_mask.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kernels/vector_routines.h"
#include "kernels/vector_routines_tables.h"

namespace ostrel {

// The vector forms, each in its own file compiled for its instruction set.
extern const UsmBlurForms kUsmBlur128;
extern const UsmBlurForms kUsmBlur256;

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
    work_.reset();
    work_ = Allocate(imageBytes);
    image_capacity_ = imageBytes;
  }
  if (rowSamples > row_capacity_) {
    copy_.reset(); blur_.reset(); padded_row_.reset();
    copy_ = Allocate(rowSamples * sizeof(uint16_t));
    blur_ = Allocate(rowSamples * sizeof(uint16_t));
    // Room for 16-bit samples plus the replicated ends (up to kUsmMaxRadius pixels of
    // up to 4 samples on each side).
    padded_row_ = Allocate((rowSamples + 2 * kUsmMaxRadius * 4) * sizeof(uint16_t));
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
void TapsFixedPlain(const T* const* src, const int16_t* coef, size_t k, int32_t shift, T* dst,
                    size_t n) {
  const uint32_t half = shift > 0 ? uint32_t{1} << (shift - 1) : 0;
  for (size_t i = 0; i < n; ++i) {
    uint32_t sum = half;
    for (size_t j = 0; j < k; ++j) sum += static_cast<uint32_t>(coef[j]) * src[j][i];
    dst[i] = static_cast<T>(sum >> shift);
  }
}

template <class T>
void TapsDoublePlain(const T* const* src, const double* w, size_t k, double weightSum, T* dst,
                     size_t n) {
  for (size_t i = 0; i < n; ++i) {
    double sum = w[0] * src[0][i];
    for (size_t j = 1; j < k; ++j) sum += w[j] * src[j][i];
    dst[i] = static_cast<T>(sum / weightSum + 0.5);
  }
}

const UsmBlurForms kUsmBlurPlain = {
    .level = SimdLevel::kPlain,
    .taps_fixed8 = TapsFixedPlain<uint8_t>,
    .taps_fixed16 = TapsFixedPlain<uint16_t>,
    .taps_double8 = TapsDoublePlain<uint8_t>,
    .taps_double16 = TapsDoublePlain<uint16_t>,
};

// The blur's weights in the form its kernels take.
struct BlurWeights {
  const double* w;
  size_t k;
  double weightSum;
  bool fixed;
  int32_t shift;
  int16_t coef[kUsmMaxTaps];
};

template <class T>
void Taps(const UsmBlurForms& f, const BlurWeights& b, const T* const* src, T* dst, size_t n) {
  if constexpr (sizeof(T) == 1) {
    if (b.fixed) f.taps_fixed8(src, b.coef, b.k, b.shift, dst, n);
    else f.taps_double8(src, b.w, b.k, b.weightSum, dst, n);
  } else {
    if (b.fixed) f.taps_fixed16(src, b.coef, b.k, b.shift, dst, n);
    else f.taps_double16(src, b.w, b.k, b.weightSum, dst, n);
  }
}

// Horizontal output pixels [first, first + count) of a row of `width` pixels of `c`
// samples, from a copy of the pixels they reach with the row ends repeated.
template <class T>
void PaddedRun(const UsmBlurForms& f, const BlurWeights& b, const T* src, T* dst, T* padded,
               size_t width, size_t c, size_t first, size_t count) {
  const size_t e = b.k / 2;
  for (size_t p = 0; p < count + 2 * e; ++p) {
    const size_t x = std::clamp<ptrdiff_t>(ptrdiff_t(first + p) - ptrdiff_t(e), 0, ptrdiff_t(width) - 1);
    std::memcpy(padded + p * c, src + x * c, c * sizeof(T));
  }
  const T* taps[kUsmMaxTaps];
  for (size_t j = 0; j < b.k; ++j) taps[j] = padded + j * c;
  Taps(f, b, taps, dst + first * c, count * c);
}

// Horizontal pass of one row of `width` pixels of `c` samples into `dst`: taps reach
// `e` pixels to each side, the row ends repeated beyond the image. Only the e pixels
// at each end need the repeated samples; the rest reads the row where it lies.
template <class T>
void BlurRow(const UsmBlurForms& f, const BlurWeights& b, const T* src, T* dst, T* padded,
             size_t width, size_t c) {
  const size_t e = b.k / 2;
  if (width < 2 * e) {
    PaddedRun(f, b, src, dst, padded, width, c, 0, width);
    return;
  }
  PaddedRun(f, b, src, dst, padded, width, c, 0, e);
  const T* taps[kUsmMaxTaps];
  for (size_t j = 0; j < b.k; ++j) taps[j] = src + j * c;
  Taps(f, b, taps, dst + e * c, (width - 2 * e) * c);
  PaddedRun(f, b, src, dst, padded, width, c, width - e, e);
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

  const uint32_t radius = std::clamp<uint32_t>(settings.radius, 1, kUsmMaxRadius);
  BlurWeights b{};
  b.k = 2 * radius + 1;
  b.w = buffers.WeightsFor(radius);
  for (size_t j = 0; j < b.k; ++j) b.weightSum += b.w[j];
  b.fixed = UsmFixedWeights(b.w, b.k, b.weightSum, b.coef, &b.shift);

  const SimdLevel level = useSimd ? ActiveSimdLevel() : SimdLevel::kPlain;
  const UsmBlurForms& forms = UsmBlurFormsFor(level);
  T* work = reinterpret_cast<T*>(buffers.work());
  T* original = reinterpret_cast<T*>(buffers.copy());
  T* blurred = reinterpret_cast<T*>(buffers.blur());
  T* padded = reinterpret_cast<T*>(buffers.padded_row());
  const int32_t e = static_cast<int32_t>(radius);
  // The vertical pass of row y reads the k horizontal rows y - e .. y + e only, so k
  // rows in turn hold them: they stay in cache and are never written back.
  const auto WorkSlot = [&](int32_t row) { return static_cast<size_t>(row) % b.k * stride; };

  // One pass down the image: horizontal rows are made just before the vertical pass
  // first needs them, and each output row is combined as soon as it is blurred. The
  // horizontal pass reads rows below the one being combined, which still hold their
  // input. The fourth sample of a four-sample pixel is blurred with the others
  // (simpler than skipping it) and never used.
  int32_t horizontalDone = 0;
  const T* taps[kUsmMaxTaps];
  for (int32_t y = 0; y < height; ++y) {
    for (; horizontalDone <= std::min(y + e, height - 1); ++horizontalDone) {
      BlurRow(forms, b, image + static_cast<size_t>(horizontalDone) * stride,
              work + WorkSlot(horizontalDone), padded, static_cast<size_t>(width), c);
    }
    for (size_t j = 0; j < b.k; ++j) {
      const int32_t sy = std::clamp(y + static_cast<int32_t>(j) - e, 0, height - 1);
      taps[j] = work + WorkSlot(sy);
    }
    Taps(forms, b, taps, blurred, n);
    T* row = image + static_cast<size_t>(y) * stride;
    std::memcpy(original, row, n * sizeof(T));
    if constexpr (sizeof(T) == 1) {
      UsmCombineRows(level, original, blurred, row, width, 1, outChannels, amount, threshold, max);
    } else {
      UsmCombineRows16(level, original, blurred, row, width, 1, outChannels, amount, threshold, max);
    }
  }
}

}  // namespace

bool UsmFixedWeights(const double* w, size_t k, double weightSum, int16_t* coef,
                     int32_t* shift) {
  if (weightSum != 1.0 || k > kUsmMaxTaps) return false;
  for (int32_t s = 0; s <= 6; ++s) {
    const double scale = static_cast<double>(1 << s);  // exact: scaling by 2^s
    int32_t total = 0;
    size_t j = 0;
    for (; j < k; ++j) {
      const double v = w[j] * scale;
      if (!(v >= 0 && v == std::floor(v))) break;
      coef[j] = static_cast<int16_t>(v);
      total += coef[j];
    }
    if (j == k && total == (1 << s)) {
      *shift = s;
      return true;
    }
  }
  return false;
}

const UsmBlurForms& UsmBlurFormsFor(SimdLevel level) {
  return FormsOfLevel(level, kUsmBlurPlain, kUsmBlur128, kUsmBlur256);
}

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
