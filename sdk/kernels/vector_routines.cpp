/*
 * Applies simple sample operations to whole images by cutting them into contiguous runs and
 * handing each run to a kernel from a table of forms. An entry point works out the samples per
 * row, picks a table, and lets ForEachRow step over the row padding; the saturating subtractions
 * and grey expansion take unpadded runs instead. The table comes from the caller's flag, the
 * global switch, an explicit level or the active level, depending on the routine. Limits such as
 * bit depth, shift count and amount are brought into range here, before a kernel sees them.
 */
#include "kernels/vector_routines.h"

#include <algorithm>
#include <cstring>

#include "base/log/trace_log.h"
#include "kernels/vector_routines_forms.h"

namespace ostrel {
namespace {

using vector_detail::k128Forms;
using vector_detail::k256Forms;
using vector_detail::kPlainForms;

bool GlobalSimdSwitch() { return (PrivateFlag() & kFlagUseSimd) != 0; }

// True does not guarantee a vector kernel: it means the active level, which may itself be plain.
// False forces the plain table.
const VectorForms& FormsFor(bool useSimd) { return useSimd ? ActiveVectorForms() : kPlainForms; }

// Samples per row, or 0 when the image is empty or its sizes are not positive.
size_t RowSamples(int32_t width, int32_t height, int32_t samplesPerPixel) {
  if (width <= 0 || height <= 0 || samplesPerPixel <= 0) return 0;
  // Both factors are widened before multiplying, so the product is not formed in signed 32-bit
  // arithmetic.
  return static_cast<size_t>(width) * static_cast<size_t>(samplesPerPixel);
}

// Calls run(rowStart, n) for every row of n samples whose rows lie `stride` samples
// apart, or once for the whole image when the rows carry no padding.
template <class T, class Run>
void ForEachRow(T* buffer, size_t n, size_t stride, int32_t height, Run run) {
  // This also guards the height: RowSamples gives 0 for a height of 0 or less, which would
  // otherwise turn into a huge size_t in the cast below.
  if (n == 0) return;
  // Rows of 12 bytes have stride 12, so three of them become one run of 36 and the kernel handles
  // one tail instead of three. Rows of 5 have stride 8 and are visited at offsets 0, 8 and 16.
  if (stride == n) {
    run(buffer, n * static_cast<size_t>(height), size_t{0});
    return;
  }
  for (int32_t y = 0; y < height; ++y) {
    const size_t offset = static_cast<size_t>(y) * stride;
    run(buffer + offset, n, offset);
  }
}

uint16_t MaxOfBitDepth16(int32_t bitDepth) {
  // The clamp keeps the shift within 0..15. Depth 12 gives 0xFFFF >> 4 = 4095; depth 0 is treated
  // as 1 and gives 1, and depth 20 is treated as 16.
  return static_cast<uint16_t>(0xFFFFu >> (16 - std::clamp(bitDepth, 1, 16)));
}

}  // namespace

const VectorForms& VectorFormsFor(SimdLevel level) {
  return FormsOfLevel(level, kPlainForms, k128Forms, k256Forms);
}

// The level is asked for on each call and not cached here.
const VectorForms& ActiveVectorForms() { return VectorFormsFor(ActiveSimdLevel()); }

void Negative8(uint8_t* buffer, int32_t width, int32_t height, int32_t samplesPerPixel,
               bool useSimd) {
  const size_t n = RowSamples(width, height, samplesPerPixel);
  const auto negate = FormsFor(useSimd).negate8;
  ForEachRow(buffer, n, RowBytes8(n), height, [&](uint8_t* p, size_t count, size_t) { negate(p, count); });
}

void Negative16(uint16_t* buffer, int32_t width, int32_t height, int32_t samplesPerPixel,
                int32_t bitDepth, bool useSimd) {
  const size_t n = RowSamples(width, height, samplesPerPixel);
  const auto negate = FormsFor(useSimd).negate16;
  const uint16_t max = MaxOfBitDepth16(bitDepth);
  ForEachRow(buffer, n, RowSamples16(n), height,
             [&](uint16_t* p, size_t count, size_t) { negate(p, count, max); });
}

void SubtractOffset8(uint8_t* buffer, int32_t width, int32_t height, uint32_t value) {
  const size_t n = RowSamples(width, height, 1);
  const auto subtract = FormsFor(GlobalSimdSwitch()).subtract_wrap8;
  // Keeps the low byte, so 300 subtracts 44, and -1 passed as unsigned subtracts 255, which modulo
  // 256 adds 1.
  const auto v = static_cast<uint8_t>(value);
  ForEachRow(buffer, n, RowBytes8(n), height,
             [&](uint8_t* p, size_t count, size_t) { subtract(p, count, v); });
}

void SubtractOffset16(uint16_t* buffer, int32_t width, int32_t height, uint32_t value) {
  const size_t n = RowSamples(width, height, 1);
  const auto subtract = FormsFor(GlobalSimdSwitch()).subtract_wrap16;
  const auto v = static_cast<uint16_t>(value);
  ForEachRow(buffer, n, RowSamples16(n), height,
             [&](uint16_t* p, size_t count, size_t) { subtract(p, count, v); });
}

void SubtractSat8(int32_t width, int32_t height, uint8_t* buffer, uint32_t value) {
  const size_t n = RowSamples(width, height, 1);
  // The image is taken as one block, so 5 x 2 means 10 adjacent samples, whereas SubtractOffset8
  // would skip 3 padding bytes after each row. The cast comes before the saturation: a value of
  // 256 becomes 0 and changes nothing.
  if (n != 0) ActiveVectorForms().subtract_sat8(buffer, n * static_cast<size_t>(height), static_cast<uint8_t>(value));
}

void SubtractSat16(int32_t width, int32_t height, uint16_t* buffer, uint32_t value) {
  const size_t n = RowSamples(width, height, 1);
  if (n != 0) ActiveVectorForms().subtract_sat16(buffer, n * static_cast<size_t>(height), static_cast<uint16_t>(value));
}

void ShiftSamples16(uint16_t* buffer, int32_t width, int32_t height, int16_t shift) {
  const size_t n = RowSamples(width, height, 1);
  if (shift == 0) return;
  // Widened so that the kernel gets the signed count it expects; after the tests around this line
  // its magnitude is 1 to 15.
  const int32_t count = shift;
  if (count >= 16 || count <= -16) {
    // Every bit leaves the sample; a hardware shift by such counts is not portable.
    ForEachRow(buffer, n, RowSamples16(n), height,
               [](uint16_t* p, size_t c, size_t) { std::memset(p, 0, c * sizeof(uint16_t)); });
    return;
  }
  const auto shift16 = FormsFor(GlobalSimdSwitch()).shift16;
  ForEachRow(buffer, n, RowSamples16(n), height,
             [&](uint16_t* p, size_t c, size_t) { shift16(p, c, count); });
}

void Narrow16To8(const uint16_t* src, uint8_t* dst, int32_t width, int32_t height,
                 int32_t samplesPerPixel, int32_t bitDepth, bool useSimd) {
  const size_t n = RowSamples(width, height, samplesPerPixel);
  if (n == 0) return;
  const auto narrow = FormsFor(useSimd).narrow16to8;
  // Depth 12 gives shift 4, which maps 4095 to 255. Depths below 8 give 0 and depths above 16 give
  // 8.
  const int32_t shift = std::clamp(bitDepth, 8, 16) - 8;
  const size_t srcStride = RowSamples16(n), dstStride = RowBytes8(n);
  // The two strides differ for many widths, so ForEachRow with its single offset does not fit. For
  // n = 6 the source stride is 6 and the destination stride 8; one run is possible when n is a
  // multiple of 4.
  if (srcStride == n && dstStride == n) {
    narrow(src, dst, n * static_cast<size_t>(height), shift);
    return;
  }
  for (int32_t y = 0; y < height; ++y)
    narrow(src + static_cast<size_t>(y) * srcStride, dst + static_cast<size_t>(y) * dstStride, n, shift);
}

namespace {

// The product amount x d must fit 32 bits for |d| <= 65535.
int32_t LimitAmount(int32_t amount) { return std::clamp<int32_t>(amount, -32768, 32767); }
// |d| never exceeds 65535, so any larger threshold acts as 65536.
int32_t LimitThreshold(uint32_t threshold) { return static_cast<int32_t>(std::min<uint32_t>(threshold, 65536)); }

// Walks dst and applies the same offset to orig and blur, so all three images must share one
// stride. Each run starts on a pixel, which skipAlpha relies on to find the fourth samples. With
// amount 64, o = 100 and b = 90, the change is 640 >> 7 = 5 and the result 105 if the threshold is
// below 10.
template <class T, class Combine>
void CombineRows(Combine combine, const T* orig, const T* blur, T* dst, int32_t width,
                 int32_t height, int32_t samplesPerPixel, int32_t amount, uint32_t threshold,
                 T max, size_t stride) {
  const size_t n = RowSamples(width, height, samplesPerPixel);
  const bool skipAlpha = samplesPerPixel == 4;
  const int32_t a = LimitAmount(amount);
  const int32_t t = LimitThreshold(threshold);
  ForEachRow(dst, n, stride, height, [&](T* d, size_t count, size_t offset) {
    combine(orig + offset, blur + offset, d, count, skipAlpha, a, t, max);
  });
}

}  // namespace

void UsmCombineRows(SimdLevel level, const uint8_t* orig, const uint8_t* blur, uint8_t* dst,
                    int32_t width, int32_t height, int32_t samplesPerPixel, int32_t amount,
                    uint32_t threshold, uint8_t max) {
  // Needed here just for the stride; CombineRows computes the count again for its own loop.
  const size_t n = RowSamples(width, height, samplesPerPixel);
  CombineRows<uint8_t>(VectorFormsFor(level).usm_combine8, orig, blur, dst, width, height,
                       samplesPerPixel, amount, threshold, max, RowBytes8(n));
}

void UsmCombineRows16(SimdLevel level, const uint16_t* orig, const uint16_t* blur,
                      uint16_t* dst, int32_t width, int32_t height, int32_t samplesPerPixel,
                      int32_t amount, uint32_t threshold, uint16_t max) {
  const size_t n = RowSamples(width, height, samplesPerPixel);
  CombineRows<uint16_t>(VectorFormsFor(level).usm_combine16, orig, blur, dst, width, height,
                        samplesPerPixel, amount, threshold, max, RowSamples16(n));
}

bool UsmCombine(const uint8_t* orig, const uint8_t* blur, uint8_t* dst, int32_t width,
                int32_t height, int32_t samplesPerPixel, int32_t amount, uint32_t threshold) {
  // Read once, so the level that was tested is also the one that runs.
  const SimdLevel level = ActiveSimdLevel();
  // Returning before any write leaves dst untouched for the caller's plain pass. True, in turn,
  // does not mean samples were written: empty sizes also answer true.
  if (level == SimdLevel::kPlain) return false;
  UsmCombineRows(level, orig, blur, dst, width, height, samplesPerPixel, amount, threshold, 255);
  return true;
}

bool UsmCombine16(const uint16_t* orig, const uint16_t* blur, uint16_t* dst, int32_t width,
                  int32_t height, int32_t samplesPerPixel, int32_t bitDepth, int32_t amount,
                  uint32_t threshold) {
  const SimdLevel level = ActiveSimdLevel();
  if (level == SimdLevel::kPlain) return false;
  UsmCombineRows16(level, orig, blur, dst, width, height, samplesPerPixel, amount, threshold,
                   MaxOfBitDepth16(bitDepth));
  return true;
}

void ExpandGrey8(const uint8_t* src, uint8_t* dst, size_t pixels, uint8_t channels, bool useSimd) {
  // The kernels accept just these three counts, so others are dropped here and dst keeps its
  // contents. The run has no row handling; dst needs room for pixels x channels samples.
  if (channels == 1 || channels == 3 || channels == 4) FormsFor(useSimd).expand_grey8(src, dst, pixels, channels);
}

void ExpandGrey16(const uint16_t* src, uint16_t* dst, size_t pixels, uint8_t channels, bool useSimd) {
  if (channels == 1 || channels == 3 || channels == 4) FormsFor(useSimd).expand_grey16(src, dst, pixels, channels);
}

void ClampToBitDepth16(uint16_t* buffer, int32_t width, int32_t height, int32_t samplesPerPixel,
                       int32_t bitDepth) {
  const size_t n = RowSamples(width, height, samplesPerPixel);
  // Neither a caller flag nor the global switch is consulted, unlike in Negative16 or
  // SubtractOffset16.
  const auto clamp = ActiveVectorForms().clamp16;
  const uint16_t max = MaxOfBitDepth16(bitDepth);
  ForEachRow(buffer, n, RowSamples16(n), height,
             [&](uint16_t* p, size_t count, size_t) { clamp(p, count, max); });
}

}  // namespace ostrel
