/*
 * Turns a grey frame into output pixels and edits output images in place: vignetting by a factor
 * per radius, and table look-ups for tone, level range and tone mapping. Private templates hold
 * the work once for 8-bit and 16-bit samples and, where it matters, for both colour orders; most
 * public functions only pick the template arguments. BuildVignetTables has to run before a
 * correction, which takes its radius and factor arrays. Output rows may be padded, while grey
 * input rows and the radius table are not.
 */
#include "pipeline/output_domain.h"

#include <algorithm>
#include <cmath>

#include "kernels/vector_routines.h"
#include "pipeline/colour_tone.h"
#include "pipeline/pipeline.h"
#include "pipeline/tone_mapping.h"

namespace ostrel {

namespace {

// Finds each row from its start instead of using one running pointer, because a row may end in
// padding: five 8-bit pixels of 3 channels take 16 samples, not 15. `f` gets the pixel's first
// sample.
template <typename S, typename F>
void EachPixel(int32_t width, int32_t height, S* image, uint8_t channels, F&& f) {
  if (image == nullptr || width <= 0 || height <= 0 || channels == 0) return;
  const size_t row = OutputRowSamples<S>(width, channels);
  for (int32_t y = 0; y < height; ++y) {
    S* px = image + row * size_t(y);
    for (int32_t x = 0; x < width; ++x, px += channels) f(px);
  }
}

template <typename S>
void GreyToOut(const Pipeline& p, int32_t snap, int32_t width, int32_t height, const S* grey, S* out) {
  static constexpr uint32_t kYyyy = 0x59595959;  // "YYYY"
  if (const PlProcessCallback hook = p.ProcessCallback.load(); hook != nullptr) {
    hook('D', snap, kYyyy, width, height, grey, p.PixelFormat, p.ProcessContext.load());
  }
  // This hook replaces the conversion below, so it has to fill `out` itself, row order included.
  // Both hooks run before the pointer and size checks and get the arguments as they came.
  if (const PlDemosaicCallback hook = p.DemosaicCallback.load(); hook != nullptr) {
    hook(kYyyy, width, height, grey, out, p.BitDepth, p.DemosaicContext.load());
    return;
  }
  if (grey == nullptr || out == nullptr || width <= 0 || height <= 0) return;
  const uint8_t ch = p.OutChannels;
  const size_t row = OutputRowSamples<S>(width, ch);
  const bool simd = p.UseSimd != 0;
  for (int32_t i = 0; i < height; ++i) {
    const S* in = grey + size_t(i) * size_t(width);
    // Rows are flipped unless UpsideDown is set: in a frame of 1080 rows, grey row 0 lands in
    // output row 1079.
    S* o = out + row * size_t(p.UpsideDown ? i : height - 1 - i);
    if constexpr (sizeof(S) == 1) ExpandGrey8(in, o, size_t(width), ch, simd);
    else ExpandGrey16(in, o, size_t(width), ch, simd);
  }
}

template <typename S, bool kBgr>
void Vignet(S* image, int32_t width, int32_t rows, uint8_t channels, const int32_t* radius,
            const double* factor, size_t factors, uint8_t bit_depth) {
  if (radius == nullptr || factor == nullptr || factors == 0 || image == nullptr || rows <= 0 || width <= 0) return;
  // The largest sample at this depth: 12 bits give 0xFFFF >> 4 = 4095. The depth is limited to the
  // sample width so that the shift count cannot go negative.
  const double top = sizeof(S) == 1 ? double(255u >> (8 - std::min<uint8_t>(bit_depth, 8)))
                                    : double(0xFFFFu >> (16 - std::min<uint8_t>(bit_depth, 16)));
  // The limits are applied before the cast, since converting a double outside the range of the
  // integer type is undefined in C++.
  const auto out = [top](double v) { return S(v > top ? top : v < 0 ? 0.0 : v); };
  const size_t row = OutputRowSamples<S>(width, channels);
  constexpr int r = kBgr ? 2 : 0;
  constexpr int b = kBgr ? 0 : 2;
  for (int32_t y = 0; y < rows; ++y) {
    S* px = image + row * size_t(y);
    // `radius` runs on across rows without a restart, so it needs width x rows entries with no
    // padding, unlike the image.
    for (int32_t x = 0; x < width; ++x, px += channels, ++radius) {
      const size_t at = std::min<size_t>(size_t(std::max(*radius, 0)), factors - 1);
      const double k = factor[at];
      if (channels < 3) {
        // One sample per pixel (grey output): the green rule with R = G = B, written
        // once; the pixel has no second or third sample to write.
        const double v = px[0];
        // With k = 2 and v = 100 the sum is 200.0 + 18.6, so 218 is written. The offset means that
        // a factor above 1 lifts black as well.
        px[0] = out((0.29901792 * k - 0.299) * v + (0.58697404 * k + 0.41304) * v +
                    (0.11399476 * k - 0.11403) * v + 18.6304 * k - 18.639);
        continue;
      }
      const double R = px[r];
      const double G = px[1];
      const double B = px[b];
      // Each result is close to the old sample plus (k - 1) x (luma + 18.63), so the three colours
      // move by the same amount and their differences stay. For k = 1.5 and R, G, B = 200, 100,
      // 50, luma is 124.2 and the step 71.4: red is limited to 255, green becomes 171 and blue
      // 121.
      const double nb = (0.29901792 * k - 0.29895) * R + (0.58697404 * k - 0.58701) * G +
                        (0.11399476 * k + 0.88595) * B + 18.6304 * k - 18.635;
      const double ng = (0.29901792 * k - 0.299) * R + (0.58697404 * k + 0.41304) * G +
                        (0.11399476 * k - 0.11403) * B + 18.6304 * k - 18.639;
      const double nr = (0.29901792 * k + 0.70096) * R + (0.58697404 * k - 0.58701) * G +
                        (0.11399476 * k - 0.11395) * B + 18.6304 * k - 18.634;
      px[b] = out(nb);
      px[1] = out(ng);
      px[r] = out(nr);
    }
  }
}

template <typename S>
void GreyLut(const S* table, int32_t width, int32_t height, S* image, uint8_t channels) {
  if (table == nullptr) return;
  EachPixel(width, height, image, channels, [&](S* px) {
    if (channels == 1) {
      px[0] = table[px[0]];
    } else {
      // The first sample stands for the whole pixel, so this suits grey images only; a fourth
      // sample is not touched.
      px[0] = px[1] = px[2] = table[px[0]];
    }
  });
}

template <typename S, bool kBgr>
void LevelLut(const S* red, const S* green, const S* blue, int32_t width, int32_t height, S* image,
              uint8_t channels) {
  if (red == nullptr || green == nullptr || blue == nullptr || channels < 3) return;
  constexpr int r = kBgr ? 2 : 0;
  constexpr int b = kBgr ? 0 : 2;
  EachPixel(width, height, image, channels, [&](S* px) {
    px[r] = red[px[r]];
    px[1] = green[px[1]];
    px[b] = blue[px[b]];
  });
}

template <typename S>
void ToneTable(const S* table, int32_t width, int32_t height, S* image, uint8_t channels) {
  if (table == nullptr) return;
  EachPixel(width, height, image, channels, [&](S* px) {
    const int n = std::min<int>(channels, 3);
    for (int c = 0; c < n; ++c) px[c] = table[px[c]];
  });
}

}  // namespace

void GreyToOutput(const Pipeline& p, int32_t snap, int32_t w, int32_t h, const uint8_t* grey, uint8_t* out) {
  GreyToOut(p, snap, w, h, grey, out);
}
void GreyToOutput16(const Pipeline& p, int32_t snap, int32_t w, int32_t h, const uint16_t* grey,
                    uint16_t* out) {
  GreyToOut(p, snap, w, h, grey, out);
}

void BuildVignetTables(const Pipeline& p, int32_t width, int32_t height, std::vector<int32_t>& radius,
                       std::vector<double>& factor) {
  radius.clear();
  factor.clear();
  if (width <= 0 || height <= 0) return;
  const int32_t half_w = width / 2;
  const int32_t half_h = height / 2;
  radius.resize(size_t(width) * size_t(height));
  int32_t largest = 0;
  for (int32_t r = 0; r < height; ++r) {
    for (int32_t c = 0; c < width; ++c) {
      const double dy = double(half_h - r);
      const double dx = double(half_w - c);
      const int32_t v = int32_t(std::sqrt(dy * dy + dx * dx));
      radius[size_t(r) * size_t(width) + size_t(c)] = v;
      largest = std::max(largest, v);
    }
  }
  // Half the diagonal, rounded to a whole number: 1920 x 1080 gives 1101.45 and so 1101. Even a 1
  // x 1 frame gives 1, so the division below has a divisor above zero.
  const double big_r = double(int64_t(std::sqrt(width * 0.5 * (width * 0.5) + height * 0.5 * (height * 0.5)) + 0.5));
  const double amount = p.Settings.VignetAmount;
  const double mid = p.Settings.VignetMidPoint;
  factor.resize(size_t(largest) + 1);
  for (int32_t i = 0; i <= largest; ++i) {
    // Up to big_r x mid, x is 0 and the factor is 1. With mid 0.5 and amount 0.8, radius 1101
    // gives x = 0.4 and a factor of 1 / 0.72 = 1.39. An amount of -0.8 has the same cosine but
    // takes 0.72, so the corners darken.
    const double x = std::max(double(i) - big_r * mid, 0.0) / big_r * amount;
    const double c = std::cos(x);
    const double c4 = c * c * c * c;
    factor[size_t(i)] = amount >= 0 ? 1.0 / c4 : c4;
  }
}

// The forms without the Rgb suffix take blue as the first sample, the Rgb forms red.
void CorrectVignet(const Pipeline& p, uint8_t* image, int32_t width, int32_t rows, const int32_t* radius,
                   const double* factor, size_t factors, uint8_t bit_depth) {
  Vignet<uint8_t, true>(image, width, rows, p.OutChannels, radius, factor, factors, bit_depth);
}
void CorrectVignetRgb(const Pipeline& p, uint8_t* image, int32_t width, int32_t rows, const int32_t* radius,
                      const double* factor, size_t factors, uint8_t bit_depth) {
  Vignet<uint8_t, false>(image, width, rows, p.OutChannels, radius, factor, factors, bit_depth);
}
void CorrectVignet16(const Pipeline& p, uint16_t* image, int32_t width, int32_t rows, const int32_t* radius,
                     const double* factor, size_t factors, uint8_t bit_depth) {
  Vignet<uint16_t, true>(image, width, rows, p.OutChannels, radius, factor, factors, bit_depth);
}
void CorrectVignet16Rgb(const Pipeline& p, uint16_t* image, int32_t width, int32_t rows,
                        const int32_t* radius, const double* factor, size_t factors, uint8_t bit_depth) {
  Vignet<uint16_t, false>(image, width, rows, p.OutChannels, radius, factor, factors, bit_depth);
}

void ApplyGreyLut(const uint8_t* t, int32_t w, int32_t h, uint8_t* image, uint8_t ch) { GreyLut(t, w, h, image, ch); }
void ApplyGreyLut16(const uint16_t* t, int32_t w, int32_t h, uint16_t* image, uint8_t ch) {
  GreyLut(t, w, h, image, ch);
}
void ApplyLevelLutGrey(const uint8_t* t, int32_t w, int32_t h, uint8_t* image, uint8_t ch) {
  GreyLut(t, w, h, image, ch);
}
void ApplyLevelLutGrey16(const uint16_t* t, int32_t w, int32_t h, uint16_t* image, uint8_t ch) {
  GreyLut(t, w, h, image, ch);
}
void ApplyLevelLut(const uint8_t* r, const uint8_t* g, const uint8_t* b, int32_t w, int32_t h, uint8_t* image,
                   uint8_t ch) {
  LevelLut<uint8_t, true>(r, g, b, w, h, image, ch);
}
void ApplyLevelLutRgb(const uint8_t* r, const uint8_t* g, const uint8_t* b, int32_t w, int32_t h,
                      uint8_t* image, uint8_t ch) {
  LevelLut<uint8_t, false>(r, g, b, w, h, image, ch);
}
void ApplyLevelLut16(const uint16_t* r, const uint16_t* g, const uint16_t* b, int32_t w, int32_t h,
                     uint16_t* image, uint8_t ch) {
  LevelLut<uint16_t, true>(r, g, b, w, h, image, ch);
}
void ApplyLevelLut16Rgb(const uint16_t* r, const uint16_t* g, const uint16_t* b, int32_t w, int32_t h,
                        uint16_t* image, uint8_t ch) {
  LevelLut<uint16_t, false>(r, g, b, w, h, image, ch);
}

const void* SelectToneTable(Pipeline& p, uint8_t bit_depth, const void* tone_map) {
  const uint32_t flags = PL_ReadSettings(p, [](const PlSettings& s) { return s.Flags; });
  return SelectToneTable(p, flags, bit_depth, tone_map);
}

// A user curve wins over both flags, and kPlFlagToneMap1 wins over kPlFlagToneMap2. The full
// 16-bit curves fit only 16-bit samples; at depths such as 12 the frame's `tone_map`, already
// reduced to that depth, is returned in their place. The caller must read the result as 8-bit
// entries at depth 8 and as 16-bit entries otherwise.
const void* SelectToneTable(const Pipeline& p, uint32_t flags, uint8_t bit_depth, const void* tone_map) {
  if (bit_depth == 8) {
    if (const uint8_t* user = p.UserCurve.load(); user != nullptr) return user;
    if ((flags & kPlFlagToneMap1) != 0) return ToneMapCurveTable8().data();
    if ((flags & kPlFlagToneMap2) != 0) return tone_map;
    return nullptr;
  }
  if (const uint16_t* user = p.UserCurve16.load(); user != nullptr) return bit_depth == 16 ? user : tone_map;
  if ((flags & kPlFlagToneMap1) != 0) return bit_depth == 16 ? ToneMapCurveTable().data() : tone_map;
  if ((flags & kPlFlagToneMap2) != 0) return tone_map;
  return nullptr;
}

void ApplyToneTable(const uint8_t* t, int32_t w, int32_t h, uint8_t* image, uint8_t ch) { ToneTable(t, w, h, image, ch); }
void ApplyToneTable16(const uint16_t* t, int32_t w, int32_t h, uint16_t* image, uint8_t ch) {
  ToneTable(t, w, h, image, ch);
}

}  // namespace ostrel
