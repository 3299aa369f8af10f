/*
 * Counts the sample values of a finished interleaved image and inverts a rectangle in it. One
 * template counts into 256 bins and another into one bin per level; the exported functions just
 * choose the sample type and whether blue or red comes first in a pixel. Rows are stepped by the
 * padded length from OutputRowSamples, so padding is not counted. The 256-bin path fills the
 * caller's arrays without a lock and takes FrameMutex for the final copy into the pipeline, while
 * the per-level path hands its counts to a callback and leaves the pipeline unchanged.
 */
#include "pipeline/histogram.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "pipeline/colour_tone.h"

namespace ostrel {

namespace {

// Bin of a 256-bin histogram for a value of the pipeline's depth; stray 16-bit values
// above the depth land in the top bin instead of past the array.
template <typename S>
uint32_t Bin256(uint32_t v, uint8_t bits) {
  if constexpr (sizeof(S) == 1) {
    return v & 0xFF;
  } else {
    // At 12 bits the shift is 4: 4095 gives bin 255, 16 gives bin 1, and a stray 65535 gives 4095,
    // which is cut to 255. At 8 bits or fewer the value itself is the bin, as a negative shift
    // would be undefined.
    const uint32_t b = bits > 8 ? v >> (bits - 8) : v;
    return std::min<uint32_t>(b, 255);
  }
}

// With `grey` set, `red`, `green` and `blue` are neither cleared nor read, so just `lum` needs
// room for 256 counts. Without it the four arrays do.
template <typename S, bool kBgr>
void Histogram(Pipeline& p, bool grey, const S* image, int32_t width, int32_t height, bool publish,
               int32_t* lum, int32_t* red, int32_t* green, int32_t* blue) {
  std::memset(lum, 0, 256 * sizeof(int32_t));
  if (!grey) {
    std::memset(red, 0, 256 * sizeof(int32_t));
    std::memset(green, 0, 256 * sizeof(int32_t));
    std::memset(blue, 0, 256 * sizeof(int32_t));
  }
  const uint8_t ch = p.OutChannels;
  const uint8_t bits = p.BitDepth;
  // A null or empty image is not an error: the counts stay zero and are still published if asked
  // for.
  if (image != nullptr && width > 0 && height > 0) {
    const size_t row = OutputRowSamples<S>(width, ch);
    constexpr int r = kBgr ? 2 : 0;
    constexpr int b = kBgr ? 0 : 2;
    const double* wr = p.GreyWeight[0].data();
    const double* wg = p.GreyWeight[1].data();
    const double* wb = p.GreyWeight[2].data();
    // An image with fewer than three channels is counted by its first sample even when `grey` is
    // false; its red, green and blue counts then stay zero.
    const bool colour = !grey && ch >= 3;
    for (int32_t y = 0; y < height; ++y) {
      const S* px = image + row * size_t(y);
      for (int32_t x = 0; x < width; ++x, px += ch) {
        if (!colour) {
          ++lum[Bin256<S>(px[0], bits)];
          continue;
        }
        // The sum is truncated, so its last bit matters and the order of the additions must stay
        // as it is. Three samples of 128 sum to just under 128 and count in bin 127, which the
        // tests expect.
        const uint32_t l = uint32_t(int64_t((wr[px[r]] + wg[px[1]]) + wb[px[b]])) & (sizeof(S) == 1 ? 0xFFu : 0xFFFFu);
        ++lum[Bin256<S>(l, bits)];
        ++red[Bin256<S>(px[r], bits)];
        ++green[Bin256<S>(px[1], bits)];
        ++blue[Bin256<S>(px[b], bits)];
      }
    }
  }
  if (!publish) return;
  // Counting is over by now, so the lock covers just this short copy, and a reader holding
  // FrameMutex gets four arrays from the same image.
  std::lock_guard<std::mutex> lock(p.FrameMutex);
  for (int i = 0; i < 256; ++i) {
    p.Histogram[0][i] = float(lum[i]);
    p.Histogram[1][i] = float(grey ? lum[i] : red[i]);
    p.Histogram[2][i] = float(grey ? lum[i] : green[i]);
    p.Histogram[3][i] = float(grey ? lum[i] : blue[i]);
  }
}

// The counts are laid out as whole planes of n bins, red, green, then blue, whatever the sample
// order in the image. They live in a local vector, so a callback that wants to keep them must copy
// them before it returns.
template <typename S, bool kBgr>
void UserHist(const Pipeline& p, const S* image, int32_t width, int32_t height, bool grey,
              PlHistogramCallbackV2 callback, void* ctx) {
  if (callback == nullptr) return;
  const uint8_t bits = p.BitDepth;
  const uint32_t n = 1u << bits;
  const uint8_t ch = p.OutChannels;
  const bool colour = !grey && ch >= 3;
  std::vector<uint32_t> counts(size_t(n) * (colour ? 3 : 1), 0);
  // Keeps a stray sample inside its own plane. At 12 bits a plane has 4096 bins, and a raw 65535
  // would index far past the 12288 counts of three planes.
  const auto bin = [n](uint32_t v) { return std::min(v, n - 1); };
  if (image != nullptr && width > 0 && height > 0) {
    const size_t row = OutputRowSamples<S>(width, ch);
    constexpr int r = kBgr ? 2 : 0;
    constexpr int b = kBgr ? 0 : 2;
    for (int32_t y = 0; y < height; ++y) {
      const S* px = image + row * size_t(y);
      for (int32_t x = 0; x < width; ++x, px += ch) {
        if (!colour) {
          ++counts[bin(px[0])];
          continue;
        }
        ++counts[bin(px[r])];
        ++counts[n + bin(px[1])];
        ++counts[2 * size_t(n) + bin(px[b])];
      }
    }
  }
  // The low byte carries the depth and bit 15 marks a single plane: 12-bit colour passes 12,
  // 12-bit grey 0x800C. A null image still leads to a call, with zero counts.
  callback(counts.data(), uint32_t(bits) | (colour ? 0 : 0x8000u), ctx);
}

template <typename S>
void Mark(Pipeline& p, S* image, int32_t width, int32_t height, int32_t roi_left, int32_t roi_top) {
  ++p.AeMarkCount;
  // Counter values 1, 5, 9 and so on leave the image plain. The counter has moved on before the
  // image is checked, so a call without an image also takes a turn in the blink.
  if ((p.AeMarkCount & 3) == 1) return;
  if (image == nullptr || width <= 0 || height <= 0) return;
  const uint8_t ch = p.OutChannels;
  const size_t row = OutputRowSamples<S>(width, ch);
  // The rectangle is in full-frame pixels; move it into the image and clip it there.
  const int64_t left = std::max<int64_t>(int64_t(p.AeRectPx[0]) - roi_left, 0);
  const int64_t top = std::max<int64_t>(int64_t(p.AeRectPx[1]) - roi_top, 0);
  // Right and bottom are exclusive. A rectangle wholly outside the image ends up with left >=
  // right or top >= bottom, and the loops do nothing.
  const int64_t right = std::min<int64_t>(int64_t(p.AeRectPx[2]) - roi_left, width);
  const int64_t bottom = std::min<int64_t>(int64_t(p.AeRectPx[3]) - roi_top, height);
  const int samples = ch >= 3 ? 3 : 1;
  for (int64_t y = top; y < bottom; ++y) {
    // Rectangle rows count from the top but memory starts at the bottom row: in an image 4 rows
    // high, row 1 is stored row 2.
    S* line = image + row * size_t(height - 1 - y);
    for (int64_t x = left; x < right; ++x) {
      S* px = line + size_t(x) * ch;
      // The complement is computed as int and cut back to the sample's width; applying it twice
      // restores the sample. A fourth channel is left as it is.
      for (int c = 0; c < samples; ++c) px[c] = S(~px[c]);
    }
  }
}

}  // namespace

void CalcHistogram(Pipeline& p, bool grey, const uint8_t* image, int32_t w, int32_t h, bool publish,
                   int32_t* l, int32_t* r, int32_t* g, int32_t* b) {
  Histogram<uint8_t, true>(p, grey, image, w, h, publish, l, r, g, b);
}
void CalcHistogramRgb(Pipeline& p, bool grey, const uint8_t* image, int32_t w, int32_t h, bool publish,
                      int32_t* l, int32_t* r, int32_t* g, int32_t* b) {
  Histogram<uint8_t, false>(p, grey, image, w, h, publish, l, r, g, b);
}
void CalcHistogram16(Pipeline& p, bool grey, const uint16_t* image, int32_t w, int32_t h, bool publish,
                     int32_t* l, int32_t* r, int32_t* g, int32_t* b) {
  Histogram<uint16_t, true>(p, grey, image, w, h, publish, l, r, g, b);
}
void CalcHistogram16Rgb(Pipeline& p, bool grey, const uint16_t* image, int32_t w, int32_t h, bool publish,
                        int32_t* l, int32_t* r, int32_t* g, int32_t* b) {
  Histogram<uint16_t, false>(p, grey, image, w, h, publish, l, r, g, b);
}

void UserHistogram(const Pipeline& p, const uint8_t* image, int32_t w, int32_t h, bool grey,
                   PlHistogramCallbackV2 cb, void* ctx) {
  UserHist<uint8_t, true>(p, image, w, h, grey, cb, ctx);
}
void UserHistogramRgb(const Pipeline& p, const uint8_t* image, int32_t w, int32_t h, bool grey,
                      PlHistogramCallbackV2 cb, void* ctx) {
  UserHist<uint8_t, false>(p, image, w, h, grey, cb, ctx);
}
void UserHistogram16(const Pipeline& p, const uint16_t* image, int32_t w, int32_t h, bool grey,
                     PlHistogramCallbackV2 cb, void* ctx) {
  UserHist<uint16_t, true>(p, image, w, h, grey, cb, ctx);
}
void UserHistogram16Rgb(const Pipeline& p, const uint16_t* image, int32_t w, int32_t h, bool grey,
                        PlHistogramCallbackV2 cb, void* ctx) {
  UserHist<uint16_t, false>(p, image, w, h, grey, cb, ctx);
}

// No channel order is needed here, because the three colour samples are inverted alike.
void MarkAeRect(Pipeline& p, uint8_t* image, int32_t w, int32_t h, int32_t rl, int32_t rt) {
  Mark(p, image, w, h, rl, rt);
}
void MarkAeRect16(Pipeline& p, uint16_t* image, int32_t w, int32_t h, int32_t rl, int32_t rt) {
  Mark(p, image, w, h, rl, rt);
}

}  // namespace ostrel
