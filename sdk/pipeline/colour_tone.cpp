/*
 * Applies monochrome conversion, the colour matrix and the tone curve to interleaved pixels in
 * place. ColorToneArgsOf gathers the inputs for a band, and four thin entry points select the
 * Stage instance for the sample size and channel order. The arguments borrow pointers into the
 * pipeline, the frame tables and the image, so all of these must outlive the stage call. Stage
 * first separates cameras with an ISP, then grey from colour, and skips the work when the settings
 * are neutral in colour.
 */
#include "pipeline/colour_tone.h"

#include <algorithm>

#include "base/log/global_options.h"

namespace ostrel {

// Rows are padded to a multiple of four bytes: 5 pixels of 3 channels are 15 samples, rounded up
// to 16. The 16-bit version needs only an even sample count for the same alignment.
size_t OutputRowSamples8(int32_t width, uint8_t channels) {
  return (size_t(width) * channels + 3) & ~size_t(3);
}
size_t OutputRowSamples16(int32_t width, uint8_t channels) {
  return (size_t(width) * channels + 1) & ~size_t(1);
}

namespace {

template <typename S>
uint32_t TopOf(uint8_t bits) {
  // Largest sample value at this depth, such as 4095 for 12 bits in 16-bit samples. Capping `bits`
  // keeps the shift count from going negative.
  return sizeof(S) == 1 ? (255u >> (8 - std::min<uint8_t>(bits, 8))) : (0xFFFFu >> (16 - std::min<uint8_t>(bits, 16)));
}

// Every pixel of the band: f(pixel pointer, red index, blue index).
template <typename S, bool kBgr, typename F>
void ForEachPixel(const ColorToneArgs<S>& a, F&& f) {
  const size_t row = OutputRowSamples<S>(a.width, a.out_channels);
  constexpr int r = kBgr ? 2 : 0;
  constexpr int b = kBgr ? 0 : 2;
  for (int32_t y = 0; y < a.height; ++y) {
    // Each row starts from the padded stride, so padding samples are never visited. The callbacks
    // write samples 0 to 2 only, leaving a fourth channel as it was.
    S* px = a.image + row * size_t(y);
    for (int32_t x = 0; x < a.width; ++x, px += a.out_channels) f(px, r, b);
  }
}

// Adds one precomputed weight per colour, looked up by sample value, and truncates the sum: 10.4 +
// 20.3 + 5.2 gives 35. The result is not capped here, so callers must limit it before indexing a
// table.
template <typename S>
uint32_t GreyOf(const ColorToneArgs<S>& a, const S* px, int r, int b) {
  const double g = a.grey_weight[0][px[r]] + a.grey_weight[1][px[1]] + a.grey_weight[2][px[b]];
  return uint32_t(g);
}

template <typename S>
S MatrixOut(const ColorToneArgs<S>& a, int k, uint32_t red, uint32_t green, uint32_t blue, uint32_t top) {
  const auto& t = *a.matrix_tables;
  const int64_t sum = int64_t(t[3 * k][red]) + int64_t(t[3 * k + 1][green]) + int64_t(t[3 * k + 2][blue]);
  // The table entries carry 14 fraction bits, so a sum of 3276800 becomes 200.
  const int64_t v = sum >> 14;
  // Clamping comes before the narrowing cast; otherwise 300 would wrap to 44 in an 8-bit sample.
  return S(v > int64_t(top) ? top : v < 0 ? 0 : v);
}

template <typename S, bool kBgr>
void Stage(const ColorToneArgs<S>& a) {
  if (!g_options.pipeline_matrix || a.image == nullptr || a.width <= 0 || a.height <= 0) return;
  if (a.out_channels < 3) return;
  const uint32_t top = TopOf<S>(a.bit_depth);
  const S* lut = a.tone_lut;
  // With an ISP, the matrix, hue, saturation and curve settings are not consulted here. What
  // remains is the grey conversion and the optional soft tone table; a colour frame without soft
  // tone passes unchanged.
  if (a.isp) {
    if (a.monochrome) {
      ForEachPixel<S, kBgr>(a, [&](S* px, int r, int b) {
        const uint32_t g = std::min(GreyOf(a, px, r, b), top);
        const S v = a.soft_tone ? lut[g] : S(g);
        px[0] = px[1] = px[2] = v;
      });
    } else if (a.soft_tone) {
      ForEachPixel<S, kBgr>(a, [&](S* px, int, int) {
        px[0] = lut[px[0]];
        px[1] = lut[px[1]];
        px[2] = lut[px[2]];
      });
    }
    return;
  }
  if (a.monochrome) {
    const bool hsb = a.hue != 0 || a.saturation != 128;
    // A grey pixel has three equal inputs, so a matrix row reduces to the sum of its coefficients.
    // With a sum of 1.5, grey 100 becomes 150.
    const double scale = hsb ? a.hsb_row0[0] + a.hsb_row0[1] + a.hsb_row0[2] : 1.0;
    ForEachPixel<S, kBgr>(a, [&](S* px, int r, int b) {
      const uint32_t g = GreyOf(a, px, r, b);
      uint32_t index;
      if (hsb) {
        const double v = double(g) * scale;
        // Limited to 0..top because the value indexes the tone table next.
        index = v > double(top) ? top : v < 0 ? 0 : uint32_t(v);
      } else {
        index = std::min(g, top);
      }
      px[0] = px[1] = px[2] = lut[index];
    });
    return;
  }
  // Contrast 0, gamma 100 and brightness 0 are neutral, as are hue 0 and saturation 128. When both
  // flags are false, the pixels are left untouched.
  const bool curve = a.contrast != 0 || a.gamma != 100 || a.brightness != 0;
  const bool matrix = a.matrix_active || a.hue != 0 || a.saturation != 128;
  if (matrix) {
    ForEachPixel<S, kBgr>(a, [&](S* px, int r, int b) {
      // The inputs are copied out first, since each output mixes all three and the pixel is
      // overwritten in place.
      const uint32_t red = px[r];
      const uint32_t green = px[1];
      const uint32_t blue = px[b];
      const S o_r = MatrixOut(a, 0, red, green, blue, top);
      const S o_g = MatrixOut(a, 1, red, green, blue, top);
      const S o_b = MatrixOut(a, 2, red, green, blue, top);
      // The curve follows the matrix, whose clamped result is a valid index for a table of top + 1
      // entries.
      px[r] = curve ? lut[o_r] : o_r;
      px[1] = curve ? lut[o_g] : o_g;
      px[b] = curve ? lut[o_b] : o_b;
    });
  } else if (curve) {
    ForEachPixel<S, kBgr>(a, [&](S* px, int, int) {
      px[0] = lut[px[0]];
      px[1] = lut[px[1]];
      px[2] = lut[px[2]];
    });
  }
}

}  // namespace

void ColorToneStage(const ColorToneArgs<uint8_t>& a) { Stage<uint8_t, true>(a); }
void ColorToneStageRgb(const ColorToneArgs<uint8_t>& a) { Stage<uint8_t, false>(a); }
void ColorToneStage16(const ColorToneArgs<uint16_t>& a) { Stage<uint16_t, true>(a); }
void ColorToneStage16Rgb(const ColorToneArgs<uint16_t>& a) { Stage<uint16_t, false>(a); }

template <typename S>
ColorToneArgs<S> ColorToneArgsOf(const Pipeline& p, const PlFrameTables<S>& t, bool monochrome,
                                 S* image, int32_t width, int32_t height) {
  ColorToneArgs<S> a;
  a.monochrome = monochrome;
  a.isp = PlHasIsp(p);
  a.soft_tone = p.SoftToneCurve != 0;
  a.matrix_active = t.Matrix->MatrixActive != 0;
  for (int c = 0; c < 3; ++c) a.grey_weight[c] = p.GreyWeight[c].data();
  a.hsb_row0 = t.Matrix->HsbMatrix.data();
  a.tone_lut = t.Tone->ToneLut.data();
  a.matrix_tables = &t.Matrix->MatrixTables;
  a.width = width;
  a.height = height;
  a.image = image;
  // These values come from the frame tables rather than the live settings, so the neutral tests in
  // Stage agree with the tables it applies.
  a.contrast = t.Tone->Contrast;
  a.gamma = t.Tone->Gamma;
  a.brightness = t.Tone->Brightness;
  a.hue = t.Matrix->Hue;
  a.saturation = t.Matrix->Saturation;
  a.bit_depth = p.BitDepth;
  a.out_channels = p.OutChannels;
  return a;
}

template ColorToneArgs<uint8_t> ColorToneArgsOf(const Pipeline&, const PlFrameTables<uint8_t>&, bool,
                                                uint8_t*, int32_t, int32_t);
template ColorToneArgs<uint16_t> ColorToneArgsOf(const Pipeline&, const PlFrameTables<uint16_t>&, bool,
                                                 uint16_t*, int32_t, int32_t);

}  // namespace ostrel
