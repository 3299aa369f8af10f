/*
 * Builds the tables that send a sample through contrast, brightness, gamma and an optional curve,
 * and those that stretch a level range; it also turns scaled rectangles into pixels. CalcLutT does
 * the tone arithmetic for both sample types. The tone builders first ask SoftwareTone who applies
 * the tone: the pipeline itself gets a table at its own depth without a curve, while a camera gets
 * one at its maximum depth, with the chosen curve, through a deferred GammaLut call. Sets are
 * filled completely before they are stored in the pipeline.
 */
#include "pipeline/lookup_tables.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/log/trace_log.h"
#include "catalogue/model_record.h"
#include "pipeline/pipeline.h"
#include "pipeline/tone_mapping.h"

namespace ostrel {

namespace {

// Above top gives top, below 0 gives 0, else truncated.
uint32_t ClampLevel(double v, uint32_t top) {
  // The limits are tested before the conversion, since converting a double outside the uint32_t
  // range is undefined.
  if (v > double(top)) return top;
  if (v < 0) return 0;
  return uint32_t(v);
}

// `table`, and `curve` if given, must hold 2^bits entries. The exported wrappers limit `bits` to
// what the sample type can hold.
template <typename T>
void CalcLutT(T* table, uint8_t bits, uint8_t contrast_form, int32_t contrast, int32_t brightness,
              int32_t gamma, const T* curve) {
  const uint32_t top = (1u << bits) - 1;
  if ((PrivateFlag() & kLevelMaskNormal) != 0 && (PrivateFlag() & kFlagRegisterTrace) != 0) {
    TraceLog("%s: bitdepth = %hhu, con = %d, bri = %d, gmm = %d, curve = %d, max = %u", "CalcLut",
             bits, contrast, brightness, gamma, curve != nullptr ? 1 : 0, top);
  }
  // The stages are kept apart because each one truncates to a whole level; one combined formula
  // would round differently.
  std::vector<uint32_t> c(top + 1), b(top + 1), g(top + 1);
  const double e = double(top + 1) * 0.5;
  for (uint32_t i = 0; i <= top; ++i) {
    if (contrast == 0) {
      // Zero contrast has to be caught here: at 12 bits the second form below would turn level
      // 4000 into 4000 / 255 + 4000 = 4015.
      c[i] = i;
    } else if (contrast_form == 0) {
      // Moves levels away from the middle, or towards it for negative contrast. At 8 bits with
      // contrast 100, level 200 becomes 72 x 100 / 255 + 200 = 228, and 128 stays put.
      c[i] = ClampLevel((double(i) - e) * contrast / 255.0 + i, top);
    } else {
      c[i] = ClampLevel((double(i) - e * contrast) / 255.0 + i, top);
    }
  }
  for (uint32_t i = 0; i <= top; ++i) {
    if (brightness <= 0) {
      // Integer division, truncating towards zero: brightness -51 takes level 200 to 200 - 40 =
      // 160. The clamp catches settings below -255.
      const int64_t v = int64_t(i) + (int64_t(i) * brightness) / 255;
      b[i] = uint32_t(std::clamp<int64_t>(v, 0, top));
    } else if (brightness >= 255) {
      // 255 / 0 is no number: level 0 stays 0, every other level is the top.
      b[i] = i == 0 ? 0 : top;
    } else {
      // Brightness 51 gives a gain of 255 / 204 = 1.25: level 200 becomes 250, and 240 would be
      // 300 and is cut to the top at 8 bits.
      const double f = (255.0 / double(255 - brightness) - 1.0) * i + i;
      b[i] = ClampLevel(f, top);
    }
  }
  const double p = gamma / 100.0;
  for (uint32_t i = 0; i <= top; ++i) {
    // Copied directly, because dividing by the top and multiplying back may fall just below a
    // whole level and lose one in the truncation.
    if (gamma == 100) {
      g[i] = i;
    } else {
      // Gamma 50 is a square root: at 8 bits level 64 becomes 127.
      const double x = std::pow(double(i) / double(top), p) * top;
      g[i] = x > double(top) ? top : uint32_t(x);
    }
  }
  for (uint32_t i = 0; i <= top; ++i) {
    // Contrast comes first, then brightness, gamma and the curve. The first three results stay
    // within 0..top, so each is a valid index for the next table.
    const uint32_t v = g[b[c[i]]];
    table[i] = curve != nullptr ? curve[v] : T(v);
  }
  if ((PrivateFlag() & kFlagLogLut) != 0 && (PrivateFlag() & kFlagLevelVerbose) != 0) {
    // The row count is rounded up; in a table shorter than 16 entries the unused places print as
    // 0.
    for (uint32_t row = 0; row < (top + 16) / 16; ++row) {
      unsigned short v[16] = {};
      for (uint32_t k = 0; k < 16 && row * 16 + k <= top; ++k) v[k] = table[row * 16 + k];
      TraceLog("%s: %hu, %hu, %hu, %hu, %hu, %hu, %hu, %hu, %hu, %hu, %hu, %hu, %hu, %hu, %hu, %hu",
               "CalcLut", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11],
               v[12], v[13], v[14], v[15]);
    }
  }
}

// True without an ISP, or when SoftToneCurve asks for the software path despite one. The builders
// then queue no GammaLut call.
bool SoftwareTone(const Pipeline& p) { return !PlHasIsp(p) || p.SoftToneCurve != 0; }
bool CurveChosen(const Pipeline& p) { return PlCurveCapable(p) || p.IspToneBit != 0; }

// The curve the camera gets at bit depth d > 8 (null: none); `store` holds reduced ones.
const uint16_t* IspCurve16(const Pipeline& p, int d, std::vector<uint16_t>& store) {
  if (!CurveChosen(p)) return nullptr;
  const uint32_t flags = p.Settings.Flags;
  const uint16_t* user = p.UserCurve16.load();
  const uint16_t* full = nullptr;
  // A user curve wins over the flags, and the first tone-map flag wins over the second.
  if (user != nullptr) {
    full = user;
  } else if ((flags & kPlFlagToneMap1) != 0) {
    full = ToneMapCurveTable().data();
  } else if ((flags & kPlFlagToneMap2) != 0) {
    // Generated directly at depth d, so it needs no reduction. The returned pointer belongs to
    // `store`, which the caller must keep until the table is built.
    store.assign(size_t(1) << d, 0);
    ToneMapCurve16(0.5, 1, 1, d, store.data());
    return store.data();
  } else {
    return nullptr;
  }
  // The full curve is used as it stands at 16 bits and is otherwise reduced to 2^d entries.
  if (d >= 16) return full;
  store.assign(size_t(1) << d, 0);
  DownsampleCurve(full, d, store.data());
  return store.data();
}

// Records the settings the table was built from alongside it, then gives up the builder's
// reference.
template <typename S>
void PublishTone(Pipeline& p, std::shared_ptr<ToneSet<S>> set) {
  set->Contrast = p.Settings.Contrast;
  set->Gamma = p.Settings.Gamma;
  set->Brightness = p.Settings.Brightness;
  p.Tables<S>().Tone.store(std::move(set));
}

// Fills the rest of a 16-bit table with its top entry.
void FillAbove(Lut<uint16_t>& lut, uint32_t top) {
  // A sample above the depth then reads the top level's result.
  std::fill(lut.begin() + top + 1, lut.end(), lut[top]);
}

template <typename S, bool kBgr>
void LevelRange(Pipeline& p) {
  const uint32_t bits = p.BitDepth;
  const uint32_t top = (1u << bits) - 1;
  // The range settings are 8-bit levels, so the low end is shifted up to the pipeline's depth, by
  // 4 at 12 bits. The depth must be at least 8.
  const int s = int(bits) - 8;
  auto set = std::make_shared<LevelSet<S>>();
  // Table 0 grey (channel 3); tables 1..3 the output sample positions 0..2.
  const int channel_of_table[4] = {3, kBgr ? 2 : 0, 1, kBgr ? 0 : 2};
  for (int t = 0; t < 4; ++t) {
    const int c = channel_of_table[t];
    const uint32_t low = p.Settings.LevelRangeLow[c];
    const uint32_t high = p.Settings.LevelRangeHigh[c];
    auto& lut = set->LevelLut[t];
    for (uint32_t i = 0; i <= top; ++i) {
      double f = double(i) - double(low << s);
      if (f < 1) f = 0;
      // Subtracted as signed values: with the high end below the low end the range is negative,
      // and the whole table clamps to 0.
      const double range = double(int32_t(high) - int32_t(low));
      double v;
      if (high == low) {
        // A step: 0 up to the low end, the top above it.
        v = f > 0 ? double(top) : 0.0;
      } else {
        // At 8 bits with a range of 50 to 200, level 125 gives 75 x 255 / 150 = 127.5, stored as
        // 127.
        v = f * 255.0 / range;
      }
      lut[i] = S(ClampLevel(v, top));
    }
    if constexpr (sizeof(S) == 2) FillAbove(lut, top);
  }
  p.Tables<S>().Level.store(std::move(set));
}

// Inputs are fractions of the width or height scaled by 10000000, and adding half of that rounds
// to the nearest pixel: 2600000 of 10 pixels gives 31000000 / 10000000 = 3.
void RectToPixelsT(const Pipeline& p, int32_t* out, const uint32_t* in) {
  for (int k = 0; k < 4; ++k) {
    const int64_t dim = (k % 2 == 0) ? p.Width : p.Height;
    // The value is read as signed, as it was stored by the normalising conversion.
    const int64_t product = int64_t(int32_t(in[k])) * dim + 5000000;
    // A negative product becomes huge as unsigned, so its quotient exceeds 32 bits and is taken as
    // 0.
    const uint64_t q = uint64_t(product) / 10000000u;
    int64_t v = q > 0xFFFFFFFFu ? 0 : int64_t(q);
    // A full 10000000 ends on the last pixel, dim - 1. The inner max keeps the clamp's bounds in
    // order when the dimension is 0.
    v = std::clamp<int64_t>(v, 0, std::max<int64_t>(dim - 1, 0));
    out[k] = int32_t(v);
  }
  // Corners given the wrong way round are put in order.
  if (out[0] > out[2]) std::swap(out[0], out[2]);
  if (out[1] > out[3]) std::swap(out[1], out[3]);
}

}  // namespace

void CalcLut(uint8_t* table, uint8_t bits, uint8_t contrast_form, int32_t contrast,
             int32_t brightness, int32_t gamma, const uint8_t* curve) {
  CalcLutT(table, std::clamp<uint8_t>(bits, 1, 8), contrast_form, contrast, brightness, gamma, curve);
}

void CalcLut16(uint16_t* table, uint8_t bits, uint8_t contrast_form, int32_t contrast,
               int32_t brightness, int32_t gamma, const uint16_t* curve) {
  CalcLutT(table, std::clamp<uint8_t>(bits, 1, 16), contrast_form, contrast, brightness, gamma, curve);
}

void BuildToneLut(Pipeline& p, PlBuild& build) {
  const PlSettings& s = p.Settings;
  if (SoftwareTone(p)) {
    auto set = std::make_shared<ToneSet<uint8_t>>();
    CalcLut(set->ToneLut.data(), p.BitDepth, p.ContrastForm, s.Contrast, s.Brightness, s.Gamma, nullptr);
    PublishTone(p, std::move(set));
    return;
  }
  const int d = std::clamp<int>(PlMaxBitDepth(p), 8, 16);
  if (d == 8) {
    const uint8_t* curve = nullptr;
    // Declared out here because `curve` may point into it until CalcLut has run.
    std::array<uint8_t, 256> generated{};
    if (CurveChosen(p)) {
      if (p.UserCurve.load() != nullptr) {
        curve = p.UserCurve.load();
      } else if ((s.Flags & kPlFlagToneMap1) != 0) {
        curve = ToneMapCurveTable8().data();
      } else if ((s.Flags & kPlFlagToneMap2) != 0) {
        ToneMapCurve8(0.5, 1, 1, generated.data());
        curve = generated.data();
      }
    }
    auto set = std::make_shared<ToneSet<uint8_t>>();
    CalcLut(set->ToneLut.data(), 8, p.ContrastForm, s.Contrast, s.Brightness, s.Gamma, curve);
    // A second reference, taken before `set` is moved away. It keeps this table alive for the
    // deferred call even if another set replaces it in the pipeline first.
    std::shared_ptr<const ToneSet<uint8_t>> published = set;
    PublishTone(p, std::move(set));
    build.Defer([&p, published] { p.Callbacks.GammaLut(published->ToneLut.data(), 8); });
    return;
  }
  // The camera takes a deeper table; the 8-bit pipeline's own table is left alone.
  std::vector<uint16_t> store;
  const uint16_t* curve = IspCurve16(p, d, store);
  // Shared so that the deferred call can own the table after this function returns.
  auto table = std::make_shared<std::vector<uint16_t>>(size_t(1) << d);
  CalcLut16(table->data(), uint8_t(d), p.ContrastForm, s.Contrast, s.Brightness, s.Gamma, curve);
  build.Defer([&p, table, d] { p.Callbacks.GammaLut(table->data(), uint8_t(d)); });
}

void BuildToneLut16(Pipeline& p, PlBuild& build) {
  const PlSettings& s = p.Settings;
  auto set = std::make_shared<ToneSet<uint16_t>>();
  if (SoftwareTone(p)) {
    CalcLut16(set->ToneLut.data(), p.BitDepth, p.ContrastForm, s.Contrast, s.Brightness, s.Gamma, nullptr);
    FillAbove(set->ToneLut, (1u << p.BitDepth) - 1);
    PublishTone(p, std::move(set));
    return;
  }
  // The lower limit is 9 here, so this path gives the camera at least 512 entries.
  const int d = std::clamp<int>(PlMaxBitDepth(p), 9, 16);
  std::vector<uint16_t> store;
  const uint16_t* curve = IspCurve16(p, d, store);
  CalcLut16(set->ToneLut.data(), uint8_t(d), p.ContrastForm, s.Contrast, s.Brightness, s.Gamma, curve);
  FillAbove(set->ToneLut, (1u << d) - 1);
  std::shared_ptr<const ToneSet<uint16_t>> published = set;
  PublishTone(p, std::move(set));
  build.Defer([&p, published, d] { p.Callbacks.GammaLut(published->ToneLut.data(), uint8_t(d)); });
}

// Level ranges are applied by the pipeline alone, so these four queue nothing in the build.
void CalcLevelRangeLut(Pipeline& p, PlBuild&) { LevelRange<uint8_t, true>(p); }
void CalcLevelRangeLutRgb(Pipeline& p, PlBuild&) { LevelRange<uint8_t, false>(p); }
void CalcLevelRangeLut16(Pipeline& p, PlBuild&) { LevelRange<uint16_t, true>(p); }
void CalcLevelRangeLut16Rgb(Pipeline& p, PlBuild&) { LevelRange<uint16_t, false>(p); }

// Both names share one body, as the conversion depends on the frame's size and not on the sample
// type.
void RectToPixels(const Pipeline& p, int32_t* out, const uint32_t* in) { RectToPixelsT(p, out, in); }
void RectToPixels16(const Pipeline& p, int32_t* out, const uint32_t* in) { RectToPixelsT(p, out, in); }

}  // namespace ostrel
