/*
 * Mirrors, turns, resizes and cuts pictures whose rows are stored bottom-up. Apart from the flips,
 * which work in place, each operation checks its input, builds a second picture with
 * DibAllocateLike and moves it over the source as the last step, so a failure leaves the source as
 * it was. Crop and region copy share InsideImage and CopyRect. Rotation hands near-quarter turns
 * to exact routines and the rest to the sampler, while scaling tries pixwork first for 24-bit and
 * deep pictures.
 */
#include "dib_geometry.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "dib_palette.h"
#include "dib_pixels.h"
#include "dib_sampling.h"
#include "pixwork/pixwork.h"

namespace kestrix {
namespace {

bool IsRowForm(int bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32 || DibIsDeepBitCount(bits); }

// Rounding multiplication-division as Win32 MulDiv: half away from zero.
int32_t MulDiv(int32_t value, int64_t numerator, int64_t denominator) {
  const int64_t product = int64_t(value) * numerator;
  // Division truncates toward zero, so half the divisor is added on the product's own side: 1001 *
  // 3 / 6 becomes (3003 + 3) / 6 = 501, and -1001 gives -501. The denominator must be positive.
  // Results beyond 32 bits are clamped, where Win32 would return -1.
  const int64_t half = denominator / 2;
  const int64_t q = product >= 0 ? (product + half) / denominator : (product - half) / denominator;
  return q > INT32_MAX ? INT32_MAX : q < INT32_MIN ? INT32_MIN : int32_t(q);
}

// The rectangle [left, left + width) x [top, top + height) in image coordinates
// lies inside the image and is not empty.
bool InsideImage(const Dib& dib, int64_t left, int64_t top, int64_t width, int64_t height) {
  // The sums are 64-bit, so extreme 32-bit coordinates cannot wrap into range. A negative biHeight
  // makes every rectangle fail.
  return left >= 0 && top >= 0 && width > 0 && height > 0 && left + width <= dib.header().biWidth &&
         top + height <= dib.header().biHeight;
}

// New image of `width` x `height` pixels from column `left` and image row `top`.
Dib CopyRect(const Dib& dib, size_t left, size_t top, size_t width, size_t height) {
  Dib out = DibAllocateLike(dib, width, height, dib.bitCount());
  if (!out) return out;
  const uint8_t* sbits = DibGetBits(dib);
  uint8_t* dbits = DibGetBits(out);
  const size_t ss = DibStride(dib), ds = DibStride(out);
  // Image rows count from the top but stored rows from the bottom: in a picture 3 high, top 0 and
  // height 2 start at stored row 1. The rectangle must have passed InsideImage, or this unsigned
  // subtraction would wrap.
  const size_t firstStored = dib.height() - top - height;
  for (size_t k = 0; k < height; ++k) {
    uint8_t* d = pixels::Row(dbits, ds, k);
    // Gives the padding and the unused bits of a last partial byte a fixed value, as the copy
    // covers just `width` pixels.
    std::memset(d, 0, ds);
    pixels::CopyPixels(pixels::Row(sbits, ss, firstStored + k), left, d, width, dib.bitCount());
  }
  return out;
}

}  // namespace

bool DibFlipHorizontal(Dib& dib) noexcept {
  if (!dib || !IsRowForm(dib.bitCount())) return false;
  const int bits = dib.bitCount();
  const size_t stride = DibStride(dib), w = dib.width();
  uint8_t* base = DibGetBits(dib);
  std::vector<uint8_t> row;
  try {
    row.resize(stride);
  } catch (...) {
    return false;
  }
  // Each row is read from a scratch copy, because writing column 0 first would destroy a pixel
  // still needed for column w - 1; below 8 bits, neighbours even share a byte.
  for (size_t y = 0; y < dib.height(); ++y) {
    uint8_t* r = pixels::Row(base, stride, y);
    std::memcpy(row.data(), r, stride);
    for (size_t x = 0; x < w; ++x) pixels::CopyPixel(row.data(), w - 1 - x, r, x, bits);
  }
  return true;
}

bool DibFlipVertical(Dib& dib) noexcept { return DibFlipRowsInPlace(dib); }

bool DibRotate(Dib& dib, float angle, int mode) noexcept {
  // The size limit keeps the conversion to int64_t below defined; a NaN or infinite angle is
  // refused for the same reason.
  if (!dib || !std::isfinite(angle) || std::fabs(angle) > 9.0e15f) return false;
  // Removes whole turns, truncating toward zero: 450 becomes 90, but -90 stays -90 and so misses
  // the exact cases below.
  angle -= 360.0f * float(int64_t(angle) / 360);
  if (std::fabs(angle) < 0.01f) return false;
  if (std::fabs(angle - 90.0f) < 0.01f) return DibRotate90(dib) != 0;
  if (std::fabs(angle - 180.0f) < 0.01f) return DibRotate180(dib) != 0;
  if (std::fabs(angle - 270.0f) < 0.01f) return DibRotate270(dib) != 0;
  const int bits = dib.bitCount();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return false;

  const float radians = angle * 3.14159265358979f / 180.0f;
  const float c = std::cos(radians), s = std::sin(radians);
  const float w = float(dib.width()), h = float(dib.height());
  // The canvas is the bounding box of the turned corners, rounded to nearest: 100 x 50 at 45
  // degrees gives 150 * 0.7071 + 0.5 = 106.57, cut to 106.
  const float newW = std::fmax(std::fabs(w * c + h * s), std::fabs(w * c - h * s)) + 0.5f;
  const float newH = std::fmax(std::fabs(h * c + w * s), std::fabs(h * c - w * s)) + 0.5f;
  // Written as a negated conjunction so that a NaN size fails too.
  if (!(newW >= 1.0f && newH >= 1.0f && newW < 2.0e9f && newH < 2.0e9f)) return false;
  const size_t nw = size_t(newW), nh = size_t(newH);
  Dib out = DibAllocateLike(dib, nw, nh, bits);
  if (!out) return false;
  uint8_t* dbits = DibGetBits(out);
  const size_t ds = DibStride(out);
  // The sampler leaves pixels outside the source untouched, so they keep this fill: white at 24
  // bits, the highest index in a palette picture.
  std::memset(dbits, 255, ds * nh);
  DibSampleRotatedPicture(dib, c, s, DibCreatePalette(dib), mode, dbits, nh, nw, ds);
  dib = std::move(out);
  return true;
}

bool DibScale(Dib& dib, unsigned newWidth, unsigned newHeight, int mode) noexcept {
  if (!dib || newWidth == 0 || newHeight == 0) return false;
  if (newWidth == dib.width() && newHeight == dib.height()) return false;
  const int bits = dib.bitCount();
  const bool deep = DibIsDeepBitCount(bits);
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && !deep) return false;
  Dib out = DibAllocateLike(dib, newWidth, newHeight, bits);
  if (!out) return false;
  BITMAPINFOHEADER& h = out.header();
  // Resolution grows with the pixel count, which keeps the printed size. It must be computed while
  // `dib` still holds the old picture.
  h.biXPelsPerMeter = MulDiv(dib.header().biXPelsPerMeter, newWidth, dib.header().biWidth);
  h.biYPelsPerMeter = MulDiv(dib.header().biYPelsPerMeter, newHeight, dib.header().biHeight);
  if (bits == 24 || deep) {
    if (pixwork_resizeV1(&dib.header(), &out.header(), mode) >= 0) {
      dib = std::move(out);
      return true;
    }
    // Deep pictures have no second route; a 24-bit one that pixwork refuses goes on to the
    // sampler, after the rows are cleared again.
    if (deep) return false;
  }
  uint8_t* dbits = DibGetBits(out);
  const size_t ds = DibStride(out);
  std::memset(dbits, 0, ds * newHeight);
  DibSampleScaledPicture(dib, DibCreatePalette(dib), mode, dbits, newHeight, newWidth, ds);
  dib = std::move(out);
  return true;
}

bool DibCrop(Dib& dib, const RECT& rect) noexcept {
  if (!dib || !IsRowForm(dib.bitCount()) || dib.bitCount() == 32) return false;
  // Both edges are inclusive, so left == right is one column and right == left - 1 gives width 0,
  // which InsideImage refuses.
  const int64_t width = int64_t(rect.right) - rect.left + 1, height = int64_t(rect.bottom) - rect.top + 1;
  if (!InsideImage(dib, rect.left, rect.top, width, height)) return false;
  Dib out = CopyRect(dib, size_t(rect.left), size_t(rect.top), size_t(width), size_t(height));
  if (!out) return false;
  dib = std::move(out);
  return true;
}

Dib DibCopyRegion(const Dib& dib, int32_t left, int32_t top, int32_t width, int32_t height) noexcept {
  if (!dib) return {};
  const int bits = dib.bitCount();
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24) return {};
  if (!InsideImage(dib, left, top, width, height)) return {};
  Dib out = CopyRect(dib, size_t(left), size_t(top), size_t(width), size_t(height));
  // Zero is a valid image size in the header of an uncompressed bitmap.
  if (out) out.header().biSizeImage = 0;
  return out;
}

}  // namespace kestrix
