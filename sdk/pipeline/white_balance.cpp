/*
 * Turns user and initial white-balance gains into lookup tables and camera gains, and turns an
 * automatic measurement into new user gains. A measurement runs from channel sums through
 * FinishAwb to ApplyAwb, which fits the gains to the current mode, stores them in WbGain, calls
 * UpdateWb and then records the result in the configuration. UpdateWb multiplies WbGain by
 * InitWbGain, publishes a finished table set with one store and leaves the camera callback to the
 * PlBuild. The 8-bit and 16-bit entry points share these templates.
 */
#include "pipeline/white_balance.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "base/config/implcfg.h"
#include "pipeline/colour_temperature.h"
#include "pipeline/pipeline.h"
#include "pipeline/wb_factor_rows.h"

namespace ostrel {

namespace {

template <typename S>
void BuildWbLutT(const int64_t* e, S* const* tables, uint8_t bits) {
  const uint32_t top = (1u << bits) - 1;
  double k[3];
  WbFactors(e, k);
  for (int c = 0; c < 3; ++c) {
    S* t = tables[c];
    // The index is 32 bits wide because an 8-bit one would wrap at 255 and never pass top.
    for (uint32_t i = 0; i <= top; ++i) {
      const double v = double(i) * k[c];
      // Compared as doubles before the cast, since converting an out-of-range double is undefined.
      // With 8 bits and factor 2, entry 127 is 254 and entry 128 is capped at 255.
      t[i] = v > double(top) ? S(top) : S(v);
    }
  }
}

template <typename S>
void UpdateWb(Pipeline& p, PlBuild& build) {
  int64_t e[3];
  for (int c = 0; c < 3; ++c) e[c] = int64_t(p.InitWbGain[c]) * int64_t(p.WbGain[c]);
  const bool isp = PlHasIsp(p);
  if (e[0] == e[1] && e[1] == e[2]) {
    // The tables keep their contents; only the flag changes.
    auto previous = p.Tables<S>().Wb.load();
    // Works on a copy, so whoever still holds the previous set sees no change in it.
    auto set = previous ? std::make_shared<WbSet<S>>(*previous) : std::make_shared<WbSet<S>>();
    set->WbActive = 0;
    p.Tables<S>().Wb.store(std::move(set));
    if (isp) {
      build.Defer([&p] {
        const int32_t unit[3] = {256, 256, 256};
        p.Callbacks.WbGainCallback(unit);
      });
    }
    return;
  }
  auto set = std::make_shared<WbSet<S>>();
  S* tables[3] = {set->OutLut[0].data(), set->OutLut[1].data(), set->OutLut[2].data()};
  BuildWbLutT(e, tables, p.BitDepth);
  const uint32_t top = (1u << p.BitDepth) - 1;
  // Entry top equals top, as no factor is below 1, so samples beyond the bit depth also map to
  // top.
  for (auto& t : set->OutLut) std::fill(t.begin() + top + 1, t.end(), t[top]);
  double factors[3];
  WbFactors(e, factors);
  const S* built[3] = {tables[0], tables[1], tables[2]};
  // The entries past top are entry top's copies, just filled.
  const size_t checked = std::min<size_t>(kLutSize<S>, size_t(top) + 2);
  if (FindWbMultipliers(factors, top, built, checked, set->Multiplier.data(), &set->Shift)) {
    set->MultiplierTop = top;
  }
  set->WbActive = 1;
  p.Tables<S>().Wb.store(std::move(set));
  if (!isp) return;
  std::array<int32_t, 3> gains{};
  CameraWbGains(e, gains.data());
  // The gains are captured by value because the local array is gone once the deferred call runs.
  build.Defer([&p, gains] { p.Callbacks.WbGainCallback(gains.data()); });
}

void FinishAwb(Pipeline& p, double sr, double sg, double sb, uint32_t nr, uint32_t ng, uint32_t nb,
               void (*apply)(Pipeline&, int32_t*)) {
  const double r = sr / nr;
  const double g = sg / ng;
  const double b = sb / nb;
  int32_t gains[3] = {256, 256, 256};
  constexpr double kTiny = 1.1920928955078125e-7;
  // A zero count makes a mean infinite or not a number. The latter fails this test; an infinite
  // red mean passes but yields a red gain of 0, which fits rejects.
  if (r > kTiny && b > kTiny) {
    const double pg = g * p.InitWbGain[1];
    const double red = pg / (r * p.InitWbGain[0] / 256.0);
    const double blue = pg / (b * p.InitWbGain[2] / 256.0);
    // Not a positive i32 (zero, negative, infinite or no number): unit gains.
    const auto fits = [](double v) { return v >= 1.0 && v < 2147483648.0; };
    if (fits(red) && fits(blue)) {
      gains[0] = int32_t(red);
      gains[2] = int32_t(blue);
    }
  }
  apply(p, gains);
}

template <typename S>
void ApplyAwb(Pipeline& p, int32_t* g) {
  PlBuild build(p);
  if (PlTempTintMode(p)) {
    int32_t temp = 0;
    int32_t tint = 0;
    // On false the pair is still filled in, so it is clamped and the gains are recomputed to match
    // it. On true the caller's gains stay as they are.
    if (!GainToTempTint(g, &temp, &tint)) {
      temp = std::clamp(temp, 2000, 15000);
      tint = std::clamp(tint, 200, 2500);
      TempTintToGain(temp, tint, g);
    }
    {
      std::lock_guard<std::mutex> lock(p.SettingsMutex);
      p.Settings.WhiteBalanceTemp = uint32_t(temp);
      p.Settings.WhiteBalanceTint = uint32_t(tint);
    }
    std::copy(g, g + 3, p.WbGain);
    UpdateWb<S>(p, build);
    if (p.Cfg != nullptr) {
      p.Cfg->CfgPutInt("WhiteBalanceTemp", temp);
      p.Cfg->CfgPutInt("WhiteBalanceTint", tint);
    }
    return;
  }
  if (g[0] == g[1] && g[1] == g[2]) {
    g[0] = g[1] = g[2] = 128;
  } else {
    const int32_t m = std::max({g[0], g[1], g[2]});
    for (int c = 0; c < 3; ++c) {
      if (m == 0) {
        g[c] = 0;
        continue;
      }
      // Scales the largest gain to 128, rounding to nearest: 100 of 300 gives (12800 + 150) / 300
      // = 43. A negative gain becomes a huge unsigned quotient, which the next step turns into 0.
      const uint64_t q = (uint64_t(int64_t(g[c])) * 128u + uint64_t(int64_t(m / 2))) / uint64_t(int64_t(m));
      int32_t v = (q > 0xFFFFFFFFu || int32_t(uint32_t(q)) < 0) ? 0 : int32_t(q);
      if (v > 128) v = 128;
      g[c] = v;
    }
  }
  std::copy(g, g + 3, p.WbGain);
  UpdateWb<S>(p, build);
  if (p.Cfg != nullptr) {
    // The configuration holds offsets from 128, so a gain of 64 is saved as -64.
    p.Cfg->CfgPutInt("WBGainR", g[0] - 128);
    p.Cfg->CfgPutInt("WBGainG", g[1] - 128);
    p.Cfg->CfgPutInt("WBGainB", g[2] - 128);
  }
}

}  // namespace

void WbFactors(const int64_t* e, double* factors) {
  // Dividing by the minimum keeps every factor at 1 or more: 300, 200, 100 give 3, 2, 1.
  const int64_t m = std::min({e[0], e[1], e[2]});
  for (int c = 0; c < 3; ++c) factors[c] = m <= 0 ? 1.0 : double(e[c]) / double(m);
}

void BuildWbLut(const int64_t* gains, uint8_t* red, uint8_t* green, uint8_t* blue, uint8_t bits) {
  uint8_t* t[3] = {red, green, blue};
  BuildWbLutT(gains, t, std::clamp<uint8_t>(bits, 1, 8));
}

void BuildWbLut16(const int64_t* gains, uint16_t* red, uint16_t* green, uint16_t* blue, uint8_t bits) {
  uint16_t* t[3] = {red, green, blue};
  BuildWbLutT(gains, t, std::clamp<uint8_t>(bits, 1, 16));
}

void CameraWbGains(const int64_t* e, int32_t* out) {
  const int64_t m = std::min({e[0], e[1], e[2]});
  out[0] = out[1] = out[2] = 256;
  if (m <= 0) return;
  // Quotients are staged here so that one too large leaves all three outputs at 256, not a
  // mixture.
  int64_t q[3];
  for (int c = 0; c < 3; ++c) {
    // E x 256 in 64 bits: effective gains of 2^23 or more would wrap in 32.
    q[c] = e[c] * 256 / m;
    if (q[c] > 0xFFFF) return;
  }
  for (int c = 0; c < 3; ++c) out[c] = int32_t(q[c]);
}

void UpdateWBGain(Pipeline& p, PlBuild& build) { UpdateWb<uint8_t>(p, build); }
void UpdateWBGain16(Pipeline& p, PlBuild& build) { UpdateWb<uint16_t>(p, build); }

void FinishAwbOnce(Pipeline& p, double sr, double sg, double sb, uint32_t nr, uint32_t ng, uint32_t nb) {
  FinishAwb(p, sr, sg, sb, nr, ng, nb, ApplyAwbGain);
}
void FinishAwbOnce16(Pipeline& p, double sr, double sg, double sb, uint32_t nr, uint32_t ng, uint32_t nb) {
  FinishAwb(p, sr, sg, sb, nr, ng, nb, ApplyAwbGain16);
}
void ApplyAwbGain(Pipeline& p, int32_t* gains) { ApplyAwb<uint8_t>(p, gains); }
void ApplyAwbGain16(Pipeline& p, int32_t* gains) { ApplyAwb<uint16_t>(p, gains); }

}  // namespace ostrel
