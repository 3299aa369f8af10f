/*
 * Measures the mean blue, green and red of a rectangle, turns them into fixed-point gains relative
 * to green (256 = 1.0), and applies these to the whole image through one lookup table per channel.
 * The sample width picks 8-bit or 16-bit code, and both share the same steps. Every check that can
 * leave the image unchanged runs before the first sample is written.
 */
#include "kernels/awb_once.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

#include "ostrel.h"

namespace ostrel {
namespace {

// Means of the rectangle, blue first.
template <class T>
bool MeasureRect(const uint8_t* image, size_t rowBytes, int32_t height, int32_t left, int32_t top,
                 int32_t right, int32_t bottom, double means[3]) {
  // 64-bit sums, because 32 bits would overflow after 65,537 full-scale 16-bit samples.
  uint64_t sums[3] = {0, 0, 0};
  uint64_t n = 0;
  for (int32_t y = top; y < bottom; ++y) {
    const uint8_t* row = image + static_cast<size_t>(height - 1 - y) * rowBytes;
    for (int32_t x = left; x < right; ++x) {
      T px[3];
      // Copying through memcpy avoids assuming that the caller's buffer is aligned for T.
      std::memcpy(px, row + static_cast<size_t>(x) * 3 * sizeof(T), sizeof(px));
      sums[0] += px[0];
      sums[1] += px[1];
      sums[2] += px[2];
      ++n;
    }
  }
  if (n == 0) return false;
  for (int i = 0; i < 3; ++i) means[i] = static_cast<double>(sums[i]) / static_cast<double>(n);
  return true;
}

// trunc(256 x green / mean) when it is a positive signed 32-bit value, else 0.
int32_t GainOf(double green, double mean) {
  const double g = 256 * green / mean;
  // The negated test also catches NaN, and the upper bound keeps the cast to int32_t defined.
  if (!(g >= 1.0) || g >= 2147483648.0) return 0;
  return static_cast<int32_t>(g);
}

template <class T>
void ApplyTables(uint8_t* image, size_t rowBytes, int32_t width, int32_t height, const double k[3],
                 uint32_t max) {
  // One table per channel, blue first; entry i = min(trunc(i x k), max).
  std::vector<T> tables[3];
  for (int c = 0; c < 3; ++c) {
    tables[c].resize(size_t{max} + 1);
    for (uint32_t i = 0; i <= max; ++i) {
      // With a factor of 4, entry 50 holds 200 and entry 100 saturates at 255 in 8 bits.
      const double v = i * k[c];
      tables[c][i] = static_cast<T>(v > max ? max : static_cast<uint32_t>(v));
    }
  }
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = image + static_cast<size_t>(y) * rowBytes;
    for (int32_t x = 0; x < width; ++x) {
      T px[3];
      uint8_t* p = row + static_cast<size_t>(x) * 3 * sizeof(T);
      std::memcpy(px, p, sizeof(px));
      // Limiting the index keeps 16-bit samples above max from reading past the table.
      for (int c = 0; c < 3; ++c) px[c] = tables[c][std::min<uint32_t>(px[c], max)];
      std::memcpy(p, px, sizeof(px));
    }
  }
}

template <class T>
HRESULT Balance(uint8_t* image, int32_t width, int32_t height, int32_t left, int32_t top, int32_t right,
                int32_t bottom, uint32_t max) {
  // Widened to size_t before multiplying so that large widths do not overflow; three 8-bit pixels
  // take 9 bytes, rounded up to 12.
  const size_t rowBytes = ((size_t{static_cast<uint32_t>(width)} * 24 * sizeof(T) + 31) / 32) * 4;
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, width);
  bottom = std::min(bottom, height);
  double means[3];
  if (!MeasureRect<T>(image, rowBytes, height, left, top, right, bottom, means)) return S_FALSE;
  const double blue = means[0], green = means[1], red = means[2];
  constexpr double kTiny = 1.1920928955078125e-7;  // 2^-23
  // A green mean of zero needs no test here: both gains then come out as 0 and are refused below.
  if (red <= kTiny || blue <= kTiny) return S_FALSE;
  const int32_t u = GainOf(green, red), v = GainOf(green, blue);
  if (u == 0 || v == 0) return S_FALSE;
  if (u == 256 && v == 256) return S_FALSE;
  // Divide by the smallest gain so that the weakest factor is exactly 1.
  const double w = std::min({u, 256, v});
  // Means R 200, G 100, B 100 give u = 128, v = 256 and w = 128, hence factors blue 2, green 2,
  // red 1.
  const double k[3] = {v / w, 256 / w, u / w};
  ApplyTables<T>(image, rowBytes, width, height, k, max);
  return S_OK;
}

}  // namespace

HRESULT AwbOnce(void* image, int32_t width, int32_t height, int32_t left, int32_t top, int32_t right,
                int32_t bottom, int32_t bitsPerSample) {
  // More than 16 bits would make the shift count below negative.
  if (image == nullptr || width <= 0 || height <= 0 || bitsPerSample > 16) return S_FALSE;
  auto* bytes = static_cast<uint8_t*>(image);
  if (bitsPerSample <= 8) return Balance<uint8_t>(bytes, width, height, left, top, right, bottom, 255);
  return Balance<uint16_t>(bytes, width, height, left, top, right, bottom, 0xFFFFu >> (16 - bitsPerSample));
}

}  // namespace ostrel

extern "C" OSTREL_API HRESULT DllAwbOnce(void* image, int32_t width, int32_t height, int32_t left,
                                         int32_t top, int32_t right, int32_t bottom,
                                         int32_t bitsPerSample) {
  try {
    return ostrel::AwbOnce(image, width, height, left, top, right, bottom, bitsPerSample);
  } catch (...) {
    // The tables are built before any sample changes, so the image is untouched.
    return S_FALSE;
  }
}
