/*
 * Computes the population variance of grey values in a rectangle of an image, as a double. Both C
 * exports end in CalcClarityFactor, which checks the rectangle, picks the row stride and grey
 * conversion from the bit count, and hands a pixel-reading lambda to the Variance template.
 * Formats with 16-bit samples go through Variance16, which CalcClarityFactor16 also reaches after
 * its own checks. No state is kept between calls, and -1.0 marks rejected input, which a variance
 * cannot equal.
 */
#include "kernels/clarity_factor.h"

#include <cstddef>
#include <cstring>

#include "ostrel.h"
#include "kernels/vector_routines_tables.h"

namespace ostrel {
namespace {

// The rectangle must lie inside the image; written so that no sum can wrap.
bool RectFits(uint32_t width, uint32_t height, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  // The order matters: x <= width is tested before width - x is formed, so the unsigned
  // subtraction cannot wrap. With width 16, x 15 and w 2, the test is 2 <= 1 and fails.
  return w >= 2 && h >= 2 && x <= width && w <= width - x && y <= height && h <= height - y;
}

// Two passes over the rectangle: the mean, then the mean squared deviation. Grey
// values come from grey(row, column); sums run left to right, top to bottom.
template <class Grey>
double Variance(uint32_t x, uint32_t y, uint32_t w, uint32_t h, Grey grey) {
  double sum = 0;
  // y + h and x + w cannot wrap here, because callers have already passed RectFits.
  for (uint32_t r = y; r < y + h; ++r)
    for (uint32_t c = x; c < x + w; ++c) sum += grey(r, c);
  // Divides twice because w * h would be a 32-bit product: 65536 x 65536 would wrap to 0.
  const double mean = sum / w / h;
  double squares = 0;
  for (uint32_t r = y; r < y + h; ++r) {
    for (uint32_t c = x; c < x + w; ++c) {
      const double d = grey(r, c) - mean;
      squares += d * d;
    }
  }
  return squares / w / h;
}

// 16-bit samples through memcpy: a caller's buffer need not be 2-byte aligned.
uint16_t Sample16(const uint8_t* bytes, size_t index) {
  uint16_t v;
  std::memcpy(&v, bytes + index * 2, 2);
  return v;
}

double Variance16(const uint8_t* bytes, uint32_t samplesPerPixel, uint32_t width, uint32_t x, uint32_t y,
                  uint32_t w, uint32_t h) {
  const size_t spp = samplesPerPixel;
  // Stride in samples, not bytes. Three-sample rows of width 5 hold 15 samples and advance by 16;
  // four-sample rows are already even.
  const size_t rowSamples = spp == 4 ? size_t{width} * 4 : (size_t{width} * spp + 1) & ~size_t{1};
  if (spp == 1)
    return Variance(x, y, w, h, [&](size_t r, size_t c) { return double(Sample16(bytes, r * rowSamples + c)); });
  return Variance(x, y, w, h, [&](size_t r, size_t c) {
    const size_t i = r * rowSamples + c * spp;
    const double b = Sample16(bytes, i), g = Sample16(bytes, i + 1), red = Sample16(bytes, i + 2);
    return static_cast<double>(static_cast<int64_t>(g * 0.587 + red * 0.299 + b * 0.114));
  });
}

}  // namespace

double CalcClarityFactor16(const uint16_t* data, uint32_t samplesPerPixel, uint32_t width,
                           uint32_t height, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  if (data == nullptr || !RectFits(width, height, x, y, w, h)) return -1.0;
  if (samplesPerPixel != 1 && samplesPerPixel != 3 && samplesPerPixel != 4) return -1.0;
  return Variance16(reinterpret_cast<const uint8_t*>(data), samplesPerPixel, width, x, y, w, h);
}

double CalcClarityFactor(const void* data, uint32_t bits, uint32_t width, uint32_t height,
                         uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  if (data == nullptr || !RectFits(width, height, x, y, w, h)) return -1.0;
  const auto* bytes = static_cast<const uint8_t*>(data);
  switch (bits) {
    case 8: {
      // Rounds up to a multiple of 4: width 5 gives a stride of 8 bytes.
      const size_t row = (size_t{width} + 3) & ~size_t{3};
      return Variance(x, y, w, h, [&](size_t r, size_t c) { return double(bytes[r * row + c]); });
    }
    case 24:
    case 32: {
      const size_t spp = bits / 8;
      const size_t row = bits == 24 ? (size_t{width} * 3 + 3) & ~size_t{3} : size_t{width} * 4;
      return Variance(x, y, w, h, [&](size_t r, size_t c) {
        const uint8_t* p = bytes + r * row + c * spp;
        return double(GreyTableG[p[1]] + GreyTableR[p[2]] + GreyTableB[p[0]]);
      });
    }
    case 16:
      return Variance16(bytes, 1, width, x, y, w, h);
    // These depths share one layout of three 16-bit samples, so the bit count does not affect the
    // result.
    case 30: case 33: case 36: case 42: case 48:
      return Variance16(bytes, 3, width, x, y, w, h);
    case 64:
      return Variance16(bytes, 4, width, x, y, w, h);
    default:
      return -1.0;
  }
}

}  // namespace ostrel

extern "C" OSTREL_API double Ostrel_calc_ClarityFactor(const void* data, uint32_t bits, uint32_t width,
                                                       uint32_t height) {
  // Integer division rounds down: 20 x 10 gives a 4 x 2 rectangle at (8, 4). A side below 10 gives
  // a fifth below 2, so the answer is -1.0.
  const uint32_t w = width / 5, h = height / 5;
  return ostrel::CalcClarityFactor(data, bits, width, height, (width - w) / 2, (height - h) / 2, w, h);
}

extern "C" OSTREL_API double Ostrel_calc_ClarityFactorV2(const void* data, uint32_t bits, uint32_t width,
                                                         uint32_t height, uint32_t x, uint32_t y,
                                                         uint32_t w, uint32_t h) {
  return ostrel::CalcClarityFactor(data, bits, width, height, x, y, w, h);
}
