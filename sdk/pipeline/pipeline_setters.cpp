// Setters of the pipeline: each clamps its values, writes the settings and rebuilds
// the tables that depend on them (see pipeline.h for the locking: a setter reads the
// settings under its build and adds SettingsMutex only around its stores).
#include <algorithm>
#include <cmath>
#include <mutex>

#include "base/config/implcfg.h"
#include "base/log/trace_log.h"
#include "catalogue/model_record.h"
#include "pipeline/colour_temperature.h"
#include "pipeline/hue_saturation.h"
#include "pipeline/lookup_tables.h"
#include "pipeline/output_domain.h"
#include "pipeline/pipeline.h"
#include "pipeline/pl_builders.h"
#include "pipeline/tone_mapping.h"
#include "pipeline/white_balance.h"

namespace ostrel {

// Form16 picks the 16-bit or the 8-bit family of builders here and in the wrappers below, so a
// setter never has to ask which form its pipeline has.
void PlRebuildTone(Pipeline& p, PlBuild& b) {
  if (p.Form16) BuildToneLut16(p, b); else BuildToneLut(p, b);
}

// A pipeline with an image processor and SoftToneCurve at 0 gets its curve through the tone table,
// so that table is rebuilt. Otherwise the separate tone-map table is built, provided the pipeline
// can take a curve; if neither holds, the call does nothing.
void PlRebuildCurve(Pipeline& p, PlBuild& b) {
  if (PlHasIsp(p) && p.SoftToneCurve == 0) {
    PlRebuildTone(p, b);
  } else if (PlCurveCapable(p)) {
    BuildToneMapLut(p, b);
  }
}

void PlRebuildMatrix(Pipeline& p, PlBuild& b) {
  if (p.Form16) CalcColorMatrix16(p, b); else CalcColorMatrix(p, b);
}

// Four builders cover the two sample forms and the two channel orders. The order is read once from
// ColorBGR, and only the builder that matches both is run.
void PlRebuildLevels(Pipeline& p, PlBuild& b) {
  const bool bgr = p.ColorBGR.load() != 0;
  if (p.Form16) {
    if (bgr) CalcLevelRangeLut16(p, b); else CalcLevelRangeLut16Rgb(p, b);
  } else {
    if (bgr) CalcLevelRangeLut(p, b); else CalcLevelRangeLutRgb(p, b);
  }
}

void PlRebuildWb(Pipeline& p, PlBuild& b) {
  if (p.Form16) UpdateWBGain16(p, b); else UpdateWBGain(p, b);
}

// Fills a fresh set and swaps it in with a single store, so a reader that already loaded the old
// pointer goes on with a complete set. The tables are sized by the pipeline's full Width and
// Height, which is why callers come here only while the correction is enabled.
void PlRebuildVignet(Pipeline& p, PlBuild&) {
  auto set = std::make_shared<VignetSet>();
  set->Width = p.Width;
  set->Height = p.Height;
  BuildVignetTables(p, p.Width, p.Height, set->Radius, set->Factor);
  p.Vignet.store(std::move(set));
}

void PlRebuildPseudo(Pipeline& p, PlBuild&) {
  PseudoColourSettings s;
  // The setting is kept in an unsigned byte; the cast brings a stored 255 back to -1 before the
  // builder sees it.
  s.PseudoEnable = int8_t(p.Settings.PseudoEnable);
  s.PseudoStart = p.Settings.PseudoStart;
  s.PseudoEnd = p.Settings.PseudoEnd;
  s.OutChannels = p.OutChannels;
  s.BitDepth = p.BitDepth;
  auto tables = std::make_shared<PseudoColourTables>();
  if (p.Form16) BuildPseudoColor16(s, *tables); else BuildPseudoColor(s, *tables);
  p.Pseudo.store(std::move(tables));
}

void PlRectToPixels(const Pipeline& p, int32_t* out, const uint32_t* in) {
  if (p.Form16) RectToPixels16(p, out, in); else RectToPixels(p, out, in);
}

// Each argument is judged on its own and 0 means "leave this end alone". New ends are first staged
// in locals, then the time pair and the gain pair are each accepted or refused as a whole, so a
// refused time range does not hold back a valid gain range.
void PL_SetAutoExpoRange(Pipeline* p, uint32_t max_time, uint32_t min_time, uint16_t max_gain,
                         uint16_t min_gain) {
  if (p == nullptr) return;
  const ModelRecord& m = *p->Model;
  std::lock_guard<std::mutex> lock(p->SettingsMutex);
  {
    uint32_t t_max = p->AeTimeMax;
    uint32_t t_min = p->AeTimeMin;
    uint16_t g_max = p->AeGainMax;
    uint16_t g_min = p->AeGainMin;
    const bool gain_range = PlHasGainRange(*p);
    if (max_time != 0) {
      // A maximum above the exposure limit is cut to it, but one below the exposure minimum is
      // ignored. With limits 100 to 1000000, 2000000 becomes 1000000 while 50 leaves the old
      // maximum.
      const uint32_t t = std::min(max_time, p->ExpoTimeMax);
      if (t >= p->ExpoTimeMin) t_max = t;
    }
    // Without a gain range on the model both gain arguments are ignored and the stored pair is
    // simply written back.
    if (max_gain != 0 && gain_range) {
      const uint16_t g = std::min(max_gain, m.gainmax);
      if (g >= m.gainmin) g_max = g;
    }
    if (min_time != 0) {
      // The mirror case: a minimum that is too low is raised to the limit, one above the exposure
      // maximum is ignored.
      const uint32_t t = std::max(min_time, p->ExpoTimeMin);
      if (t <= p->ExpoTimeMax) t_min = t;
    }
    if (min_gain != 0 && gain_range) {
      const uint16_t g = std::max(min_gain, m.gainmin);
      if (g <= m.gainmax) g_min = g;
    }
    // An inverted range would leave auto exposure no valid value: such a pair is
    // refused and the previous pair kept.
    if (t_min <= t_max) {
      // Order is checked only after both ends are staged. From 300 to 1000000, a call with maximum
      // 200 and minimum 150 passes, whereas maximum 200 alone would meet the old minimum 300 and
      // be refused.
      p->AeTimeMin = t_min;
      p->AeTimeMax = t_max;
    } else {
      OSTREL_TRACE_ERROR("%s: time range %u > %u refused", "PL_SetAutoExpoRange", t_min, t_max);
    }
    if (g_min <= g_max) {
      p->AeGainMin = g_min;
      p->AeGainMax = g_max;
    } else {
      OSTREL_TRACE_ERROR("%s: gain range %hu > %hu refused", "PL_SetAutoExpoRange", g_min, g_max);
    }
  }
  OSTREL_TRACE("%s: %u, %u, %hu, %hu", "PL_SetAutoExpoRange", p->AeTimeMin, p->AeTimeMax, p->AeGainMin,
               p->AeGainMax);
}

// Both curves are stored under the build and ahead of the rebuild, so the tables made here belong
// to the new pair.
HRESULT PL_SetUserCurve(Pipeline* p, const uint8_t* curve, const uint16_t* curve16) {
  if (p == nullptr) return E_UNEXPECTED;
  PlBuild build(*p);
  p->UserCurve.store(curve);
  p->UserCurve16.store(curve16);
  PlRebuildCurve(*p, build);
  return S_OK;
}

// Only the two pointers change; no table is rebuilt, so no build is opened.
HRESULT PL_SetLinear(Pipeline* p, const uint8_t* table, const uint16_t* table16) {
  if (p == nullptr) return E_UNEXPECTED;
  p->SensorLut.store(table);
  p->SensorLut16.store(table16);
  return S_OK;
}

// Modes 1 and 2 each select one flag; every other value, 0 included, switches tone mapping off.
// Answers S_FALSE without a rebuild when the flags already match.
HRESULT PL_SetCurve(Pipeline* p, int32_t mode) {
  if (p == nullptr) return E_UNEXPECTED;
  OSTREL_TRACE("%s: %d", "PL_SetCurve", mode);
  PlBuild build(*p);
  // Both bits are cleared before one is set, so the two curves can never be selected together.
  uint32_t flags = p->Settings.Flags & ~(kPlFlagToneMap1 | kPlFlagToneMap2);
  if (mode == 1) flags |= kPlFlagToneMap1;
  if (mode == 2) flags |= kPlFlagToneMap2;
  if (flags == p->Settings.Flags) return S_FALSE;
  {
    // The mutex covers just the store. Its scope closes before the rebuild, so readers of the
    // settings do not wait while tables are computed.
    std::lock_guard<std::mutex> lock(p->SettingsMutex);
    p->Settings.Flags = flags;
  }
  PlRebuildCurve(*p, build);
  return S_OK;
}

// Stores both values even while the correction is off; PL_SetVignetEnable then builds the tables
// from them when it is switched on.
HRESULT PL_SetVignet(Pipeline* p, double amount, double mid_point) {
  if (p == nullptr) return E_UNEXPECTED;
  PlBuild build(*p);
  {
    // std::clamp hands a NaN straight back, because both of its comparisons are false, so NaN has
    // to be tested for separately.
    std::lock_guard<std::mutex> lock(p->SettingsMutex);
    // NaN is no amount: it leaves the setting as it is.
    if (!std::isnan(amount)) p->Settings.VignetAmount = std::clamp(amount, -100.0, 100.0);
    if (!std::isnan(mid_point)) p->Settings.VignetMidPoint = std::clamp(mid_point, 0.0, 0.25);
  }
  if (p->Settings.VignetEnable != 0) PlRebuildVignet(*p, build);
  return S_OK;
}

HRESULT PL_SetVignetEnable(Pipeline* p, bool on) {
  if (p == nullptr) return E_UNEXPECTED;
  PlBuild build(*p);
  if ((p->Settings.VignetEnable != 0) == on) return S_FALSE;
  {
    std::lock_guard<std::mutex> lock(p->SettingsMutex);
    p->Settings.VignetEnable = on ? 1 : 0;
  }
  // Switching off leaves the last tables in place. Switching on must rebuild, since the amount or
  // mid point may have changed while nothing was being built.
  if (on) PlRebuildVignet(*p, build);
  return S_OK;
}

// Expects three values: hue, saturation, brightness. A monochrome sensor answers S_OK but stores
// nothing. Hue and saturation feed the matrix, brightness feeds the tone table, so the two are
// rebuilt separately.
HRESULT PL_SetHSB(Pipeline* p, const int32_t* hsb) {
  if (p == nullptr || hsb == nullptr) return E_INVALIDARG;
  if (PlIsMono(*p)) return S_OK;
  PlBuild build(*p);
  PlSettings& s = p->Settings;
  if (hsb[0] == s.Hue && hsb[1] == s.Saturation && hsb[2] == s.Brightness) return S_OK;
  OSTREL_TRACE("%s: %d, %d, %d", "PL_SetHSB", hsb[0], hsb[1], hsb[2]);
  // Kept from before the store, because s refers to the live settings; without it the test for a
  // tone rebuild would compare the new value with itself.
  const int32_t old_brightness = s.Brightness;
  {
    std::lock_guard<std::mutex> lock(p->SettingsMutex);
    s.Hue = std::clamp(hsb[0], -180, 180);
    // Saturation is held to 0..255: -5 becomes 0, and both 256 and 300 become 255.
    s.Saturation = hsb[1] < 0 ? 0 : hsb[1] >= 256 ? 255 : hsb[1];
    s.Brightness = std::clamp(hsb[2], -255, 255);
  }
  PlRebuildMatrix(*p, build);
  if (s.Brightness != old_brightness) PlRebuildTone(*p, build);
  return S_OK;
}

HRESULT PL_SetContrastGamma(Pipeline* p, int32_t contrast, int32_t gamma) {
  if (p == nullptr) return E_UNEXPECTED;
  OSTREL_TRACE("%s: %d, %d", "PL_SetContrastGamma", contrast, gamma);
  PlBuild build(*p);
  // Clamping comes before the comparison, so repeating an out-of-range request counts as
  // unchanged: contrast -300 is stored as -255, and a second -300 with the same gamma answers
  // S_FALSE.
  const int32_t c = std::clamp(contrast, -255, 255);
  const int32_t g = std::clamp(gamma, 20, 180);
  if (c == p->Settings.Contrast && g == p->Settings.Gamma) return S_FALSE;
  {
    std::lock_guard<std::mutex> lock(p->SettingsMutex);
    p->Settings.Contrast = c;
    p->Settings.Gamma = g;
  }
  PlRebuildTone(*p, build);
  return S_OK;
}

HRESULT PL_SetExpoTime(Pipeline* p, uint32_t time_us) {
  if (p == nullptr) return E_UNEXPECTED;
  OSTREL_TRACE("%s: %u", "PL_SetExpoTime", time_us);
  // std::clamp needs its lower bound not to exceed its upper one. The inner max guarantees that
  // even if ExpoTimeMax lies below ExpoTimeMin, in which case the result is the minimum.
  const uint32_t t = std::clamp(time_us, p->ExpoTimeMin, std::max(p->ExpoTimeMin, p->ExpoTimeMax));
  PlSettingsWrite write(*p);
  p->CurExpoTime = t;
  p->Settings.ExposureTime = t;
  // Auto exposure starts counting afresh, so frames counted under the previous time do not carry
  // over to the new one.
  p->AeFrameCount = p->AeStatus = 0;
  return S_OK;
}

namespace {

// References to the fields of one correction, so that a single routine can serve all three.
// Copying the struct copies no state: writes go through to the pipeline, which must outlive it.
struct CorrectionState {
  std::mutex& mutex;
  uint8_t& enable;
  uint8_t& ready;
  uint32_t& avg_count;
  uint32_t& acc_count;
  const std::function<void()>& callback;
};

// The value is a command: 0xFFFFFFFF clears the correction, 1 enables, 0 disables, and 0xFF000001
// to 0xFF0000FF set the averaging count. Anything else, such as 2 or 0xFF000000, is E_INVALIDARG
// and changes nothing.
HRESULT SetCorrectionStatus(const char* tag, CorrectionState s, uint32_t value) {
  OSTREL_TRACE("%s: 0x%08x", tag, value);
  // Carries the decision out of the locked scope, so that the callback can be made after the mutex
  // is released.
  bool notify = false;
  HRESULT hr = S_OK;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    if (value == 0xFFFFFFFFu) {
      // With nothing ready there is nothing to clear: the early return also skips the callback,
      // and the guard still releases the mutex.
      if (s.ready == 0) return S_FALSE;
      s.enable = 0;
      s.ready = 0;
      s.avg_count = 0;
      s.acc_count = 0;
      notify = true;
    } else if (value == 1) {
      // Enabling needs data that is ready; a refusal leaves the enable flag as it was.
      if (s.ready == 0) return E_UNEXPECTED;
      s.enable = 1;
    } else if (value == 0) {
      // Only the enable flag drops. The ready flag stays, so a later 1 can switch the correction
      // on again.
      s.enable = 0;
    } else if (value >= 0xFF000001u && value <= 0xFF0000FFu) {
      // The low byte is the count: 0xFF0000FF gives 255. A count of 0 cannot be set this way,
      // since the range starts at 0xFF000001.
      s.avg_count = value & 0xFF;
    } else {
      hr = E_INVALIDARG;
    }
  }
  // The callback may call back into the pipeline: it runs without the lock.
  if (notify) s.callback();
  return hr;
}

}  // namespace

// The braces fill CorrectionState by position. Enable and ready share a type, as do the two
// counts, so a swapped pair would still compile; keep the order of the struct.
HRESULT PL_SetFfcStatus(Pipeline* p, uint32_t value) {
  if (p == nullptr) return E_UNEXPECTED;
  return SetCorrectionStatus("PL_SetFfcStatus",
                             {p->FfcMutex, p->FfcEnable, p->FfcReady, p->FfcAvgCount, p->FfcAccCount,
                              p->Callbacks.FfcCallback},
                             value);
}

// Uses a mutex, flags and counts of its own, so a command here leaves the other corrections
// untouched.
HRESULT PL_SetDfcStatus(Pipeline* p, uint32_t value) {
  if (p == nullptr) return E_UNEXPECTED;
  return SetCorrectionStatus("PL_SetDfcStatus",
                             {p->DfcMutex, p->DfcEnable, p->DfcReady, p->DfcAvgCount, p->DfcAccCount,
                              p->Callbacks.DfcCallback},
                             value);
}

HRESULT PL_SetFpncStatus(Pipeline* p, uint32_t value) {
  if (p == nullptr) return E_UNEXPECTED;
  return SetCorrectionStatus("PL_SetFpncStatus",
                             {p->FpncMutex, p->FpncEnable, p->FpncReady, p->FpncAvgCount, p->FpncAccCount,
                              p->Callbacks.FpncCallback},
                             value);
}

// Bits 0..15 hold the strength, 16..23 the radius and 24..31 the threshold. 0x07000064 is strength
// 100, radius 0 and threshold 7, and radius 0 is replaced by 2.
HRESULT PL_SetUSM(Pipeline* p, uint32_t packed) {
  if (p == nullptr) return E_UNEXPECTED;
  const uint32_t strength = packed & 0xFFFF;
  uint32_t radius = (packed >> 16) & 0xFF;
  const uint32_t threshold = packed >> 24;
  OSTREL_TRACE("%s: strength = %d, radius = %d, threshold = %d", "PL_SetUSM", int(strength), int(radius),
               int(threshold));
  // Both limits are checked ahead of the first store, so a refused call leaves all three values as
  // they were.
  if (strength > 500) return E_INVALIDARG;
  if (radius == 0) radius = 2;
  if (radius > 10) return E_INVALIDARG;
  p->UsmStrength.store(int32_t(strength));
  p->UsmRadius.store(radius);
  p->UsmThreshold.store(threshold);
  return S_OK;
}

void PL_SetDefectEnable(Pipeline* p, uint8_t on) {
  OSTREL_TRACE("%s: %d", "PL_SetDefectEnable", int(on));
  if (p == nullptr) return;
  PlSettingsWrite write(*p);
  // Any nonzero value sets the flag, not just 1.
  if (on != 0) p->Settings.Flags |= kPlFlagDefect; else p->Settings.Flags &= ~kPlFlagDefect;
}

// The caller must already hold the build it passes in. Rectangles and gains are derived first,
// because the white balance rebuild further down uses the gains computed here. On a monochrome
// sensor the white balance rectangle, gains and tables are skipped.
void PL_ApplySettingsLocked(Pipeline& p, PlBuild& build, uint8_t from_record) {
  PlSettings& s = p.Settings;
  const bool colour = !PlIsMono(p);
  PlRectToPixels(p, p.AeRectPx, s.AeRect);
  if (colour) PlRectToPixels(p, p.AwbRectPx, s.AwbRect);
  PlRectToPixels(p, p.AbbRectPx, s.AbbRect);
  if (colour) {
    // In this mode the gains are always derived afresh from temperature and tint, whatever
    // from_record says.
    if (PlTempTintMode(p)) {
      TempTintToGain(int32_t(s.WhiteBalanceTemp), int32_t(s.WhiteBalanceTint), p.WbGain);
    } else {
      if (from_record != 0) {
        // In RGB mode the two settings carry gains instead: the first in the low half of
        // WhiteBalanceTemp, the second in its high half, the third in WhiteBalanceTint. So
        // 0x00800080 with tint 128 unpacks to 128, 128, 128.
        p.WbGain[0] = int32_t(s.WhiteBalanceTemp & 0xFFFF);
        p.WbGain[1] = int32_t(s.WhiteBalanceTemp >> 16);
        p.WbGain[2] = int32_t(s.WhiteBalanceTint);
      }
      // Runs also when the gains were not unpacked, so they end within 1..255 either way: 0, 300,
      // 128 becomes 1, 255, 128.
      for (int32_t& g : p.WbGain) g = std::clamp(g, 1, 255);
    }
  }
  PlRebuildLevels(p, build);
  if (colour) PlRebuildWb(p, build);
  PlRebuildMatrix(p, build);
  PlRebuildTone(p, build);
  if (s.VignetEnable != 0) PlRebuildVignet(p, build);
  PlRebuildPseudo(p, build);
}

void PL_ApplySettings(Pipeline* p, uint8_t from_record) {
  if (p == nullptr) return;
  PlBuild build(*p);
  PL_ApplySettingsLocked(*p, build, from_record);
}

// Expects nine values. All are stored, then the matrix tables are rebuilt even if nothing changed.
HRESULT PL_SetColorMatrix(Pipeline* p, const double* matrix) {
  if (p == nullptr || matrix == nullptr) return E_INVALIDARG;
  PlBuild build(*p);
  uint8_t active = 0;
  for (int k = 0; k < 9; ++k) {
    p->ColorMatrix[k] = matrix[k];
    // Indices 0, 4 and 8 are the diagonal of the 3 x 3 matrix.
    const double identity = (k % 4 == 0) ? 1.0 : 0.0;
    // Written as a negated "close enough" so that a NaN, for which every comparison is false,
    // marks the matrix active instead of passing for identity.
    if (!(std::fabs(matrix[k] - identity) <= 1.1920928955078125e-7)) active = 1;
  }
  p->MatrixActive = active;
  PlRebuildMatrix(*p, build);
  return S_OK;
}

namespace {

// Sets `mask` bits of Flags to `bits`; S_FALSE when nothing changes.
HRESULT SetFlagBits(Pipeline* p, uint32_t mask, uint32_t bits) {
  if (p == nullptr) return E_UNEXPECTED;
  PlBuild build(*p);
  // Bits outside the mask survive and stray input bits are dropped. With mask 0x38 and bits 0, a
  // stored 0x20 is cleared while the rest of Flags stays.
  const uint32_t flags = (p->Settings.Flags & ~mask) | (bits & mask);
  if (flags == p->Settings.Flags) return S_FALSE;
  std::lock_guard<std::mutex> lock(p->SettingsMutex);
  p->Settings.Flags = flags;
  return S_OK;
}

}  // namespace

// Angles other than 90, 180 and 270 mean no rotation: 45 clears the rotation bits and is not an
// error.
HRESULT PL_SetRotate(Pipeline* p, int32_t angle) {
  OSTREL_TRACE("%s: %d", "PL_SetRotate", angle);
  const uint32_t bits = angle == 90 ? kPlFlagRotate90 : angle == 180 ? kPlFlagRotate180
                        : angle == 270 ? kPlFlagRotate270 : 0;
  return SetFlagBits(p, kPlFlagRotateMask, bits);
}

HRESULT PL_SetNegative(Pipeline* p, bool on) {
  OSTREL_TRACE("%s: %d", "PL_SetNegative", on ? 1 : 0);
  return SetFlagBits(p, kPlFlagNegative, on ? kPlFlagNegative : 0);
}

HRESULT PL_SetMirror(Pipeline* p, uint8_t bits, bool on) {
  if (p == nullptr) return E_UNEXPECTED;
  OSTREL_TRACE("%s: 0x%x, %d", "PL_SetMirror", unsigned(bits), on ? 1 : 0);
  PlBuild build(*p);
  const uint8_t now = p->Settings.MirrorDirection;
  // Several directions may be changed at once, and those not named in bits are kept: from 3,
  // switching bit 1 off leaves 2.
  const uint8_t next = uint8_t(on ? (now | bits) : (now & ~bits));
  if (next == now) return S_FALSE;
  std::lock_guard<std::mutex> lock(p->SettingsMutex);
  p->Settings.MirrorDirection = next;
  return S_OK;
}

// The two low bits of value map to one flag each and higher bits are ignored. Value 2 sets the
// second flag and clears the first.
HRESULT PL_SetCG(Pipeline* p, uint8_t value) {
  OSTREL_TRACE("%s: %hhu", "PL_SetCG", value);
  return SetFlagBits(p, kPlFlagCg0 | kPlFlagCg1, ((value & 1) ? kPlFlagCg0 : 0) | ((value & 2) ? kPlFlagCg1 : 0));
}

HRESULT PL_SetLowNoise(Pipeline* p, bool on) {
  OSTREL_TRACE("%s: %d", "PL_SetLowNoise", on ? 1 : 0);
  return SetFlagBits(p, kPlFlagLowNoise, on ? kPlFlagLowNoise : 0);
}

HRESULT PL_SetMono(Pipeline* p, bool on) {
  OSTREL_TRACE("%s: %d", "PL_SetMono", on ? 1 : 0);
  if (p == nullptr) return E_UNEXPECTED;
  PlBuild build(*p);
  if (PlIsMono(*p)) return S_FALSE;  // a monochrome sensor stays grey
  const uint8_t v = on ? 1 : 0;
  if (p->Settings.MonochromeEnable == v) return S_FALSE;
  std::lock_guard<std::mutex> lock(p->SettingsMutex);
  p->Settings.MonochromeEnable = v;
  return S_OK;
}

// Both arrays must hold four entries. S_FALSE needs all eight values to match.
HRESULT PL_SetLevelRange(Pipeline* p, const uint8_t* low, const uint8_t* high) {
  if (p == nullptr || low == nullptr || high == nullptr) return E_INVALIDARG;
  PlBuild build(*p);
  if (std::equal(low, low + 4, p->Settings.LevelRangeLow) && std::equal(high, high + 4, p->Settings.LevelRangeHigh)) {
    return S_FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(p->SettingsMutex);
    std::copy(low, low + 4, p->Settings.LevelRangeLow);
    std::copy(high, high + 4, p->Settings.LevelRangeHigh);
  }
  PlRebuildLevels(*p, build);
  return S_OK;
}

HRESULT PL_SetBlackBalance(Pipeline* p, const uint16_t* levels) {
  if (p == nullptr || levels == nullptr) return E_INVALIDARG;
  OSTREL_TRACE("%s: %d, %d, %d", "PL_SetBlackBalance", levels[0], levels[1], levels[2]);
  // The largest sample at the pipeline's depth: 255 for 8 bits, 4095 for 12. Higher levels are cut
  // to it.
  const uint16_t top = uint16_t((1u << p->BitDepth) - 1);
  PlSettingsWrite write(*p);
  for (int c = 0; c < 3; ++c) p->Settings.BlackBalance[c] = std::min(levels[c], top);
  return S_OK;
}

HRESULT PL_SetWhiteBalanceTempTint(Pipeline* p, int32_t temp, int32_t tint) {
  if (p == nullptr) return E_UNEXPECTED;
  OSTREL_TRACE("%s: %d, %d", "PL_SetWhiteBalanceTempTint", temp, tint);
  // The mode is checked ahead of the range, so a pipeline in RGB mode answers E_NOTIMPL for any
  // pair, valid or not.
  if (PlIsMono(*p) || !PlTempTintMode(*p)) return E_NOTIMPL;
  if (temp < 2000 || temp > 15000 || tint < 200 || tint > 2500) return E_INVALIDARG;
  PlBuild build(*p);
  if (uint32_t(temp) == p->Settings.WhiteBalanceTemp && uint32_t(tint) == p->Settings.WhiteBalanceTint) {
    return S_FALSE;
  }
  {
    std::lock_guard<std::mutex> lock(p->SettingsMutex);
    p->Settings.WhiteBalanceTemp = uint32_t(temp);
    p->Settings.WhiteBalanceTint = uint32_t(tint);
  }
  // The gains must be refreshed before the rebuild, or the tables would be made from the previous
  // ones.
  TempTintToGain(temp, tint, p->WbGain);
  PlRebuildWb(*p, build);
  return S_OK;
}

HRESULT PL_SetWhiteBalanceGain(Pipeline* p, const int32_t* gains) {
  if (p == nullptr || gains == nullptr) return E_INVALIDARG;
  OSTREL_TRACE("%s: %d, %d, %d", "PL_SetWhiteBalanceGain", gains[0], gains[1], gains[2]);
  if (PlIsMono(*p)) return S_OK;
  if (PlTempTintMode(*p)) return E_NOTIMPL;
  PlBuild build(*p);
  // Input is centred on 0 and stored centred on 128, in the same 1..255 range that
  // PL_ApplySettingsLocked keeps: -500 becomes 1, 0 becomes 128, 60 becomes 188.
  for (int c = 0; c < 3; ++c) p->WbGain[c] = std::clamp(gains[c], -127, 127) + 128;
  PlRebuildWb(*p, build);
  return S_OK;
}

HRESULT PL_SetInitWbGain(Pipeline* p, const int32_t* gains) {
  if (p == nullptr || gains == nullptr) return E_INVALIDARG;
  PlBuild build(*p);
  std::copy(gains, gains + 3, p->InitWbGain);
  // The initial gains are stored for a monochrome sensor too, but it has no white balance tables
  // to rebuild.
  if (!PlIsMono(*p)) PlRebuildWb(*p, build);
  return S_OK;
}

HRESULT PL_SetPseudoColor(Pipeline* p, int8_t enable, uint32_t start, uint32_t end) {
  if (p == nullptr) return E_UNEXPECTED;
  PlBuild build(*p);
  {
    std::lock_guard<std::mutex> lock(p->SettingsMutex);
    // Bits 24..30 set: not a colour of the ramp.
    p->Settings.PseudoEnable = uint8_t(std::clamp<int8_t>(enable, -1, 26));
    // The mask leaves bit 31 out: 0x01FFFFFF is replaced by 0, whereas 0x80FFFFFF is stored as
    // given.
    p->Settings.PseudoStart = (start & 0x7F000000u) != 0 ? 0 : start;
    p->Settings.PseudoEnd = (end & 0x7F000000u) != 0 ? 0 : end;
  }
  PlRebuildPseudo(*p, build);
  return S_OK;
}

}  // namespace ostrel
