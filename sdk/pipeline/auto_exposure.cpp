/*
 * Runs one exposure step for each measured frame. PL_AutoExposure measures the brightness without
 * holding the settings lock, then takes it and builds an AeRun, which moves the exposure time and
 * gain in the settings and returns a result code. AeRun lives for one call; the state, the four
 * reference points and the frame count persist in Pipeline between frames. States 0 to 2 find and
 * narrow a dark and bright pair, and states 3 and 4 do the same with gain alone at a fixed time.
 * Changed values and events go out through callbacks once the lock is released.
 */
#include "pipeline/auto_exposure.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

#include "base/log/trace_log.h"
#include "catalogue/model_record.h"
#include "kernels/intensity_statistics.h"

namespace ostrel {

namespace {

// On the 0..255 scale. A bright point above this is not used as the end of a straight line,
// because a clipped reading no longer grows with the exposure.
constexpr int32_t kOverExposed = 230;
constexpr uint32_t kPeriod60 = 25000;  // three periods of 60 Hz light, in µs
constexpr uint32_t kPeriod50 = 10000;
constexpr uint64_t kModelIspBits = (1ULL << 18) | (1ULL << 53);

// Truncates and saturates. The negated test also sends NaN to 0, where a plain cast would be
// undefined.
uint32_t ToU32(double v) {
  if (!(v > 0)) return 0;
  return v >= 4294967295.0 ? std::numeric_limits<uint32_t>::max() : uint32_t(v);
}
uint32_t ToU32(int64_t v) { return uint32_t(std::clamp<int64_t>(v, 0, std::numeric_limits<uint32_t>::max())); }
uint16_t ToU16(double v) {
  if (!(v > 0)) return 0;
  return v >= 65535.0 ? uint16_t(65535) : uint16_t(v);
}
uint16_t ToU16(int64_t v) { return uint16_t(std::clamp<int64_t>(v, 0, 65535)); }

// CalcRealExpoTime with the light frequency setting `hz` already read.
uint32_t RealExpoTime(const Pipeline& p, uint8_t hz, uint32_t time_us) {
  // Settings of 2 and above mean no light grid: the request goes to the callback unrounded.
  if (hz >= 2) return p.Callbacks.RealExpoTime(time_us);
  // Whole light periods (in 64 bits: three times a long exposure leaves 32 bits). At
  // 60 Hz a period is 25000 / 3 µs, so the count is of thirds of 25000.
  const uint64_t unit = hz == 0 ? kPeriod60 : kPeriod50;
  const uint64_t scaled = hz == 0 ? uint64_t(time_us) * 3 : time_us;
  // Rounds to the nearest period, halves up: at 50 Hz, 14999 gives 1 period and 15000 gives 2. At
  // 60 Hz, 12500 is scaled to 37500, giving 2 periods or 16666 µs. A count whose length passes
  // ExpoTimeMax drops by one, so 15000 with a maximum of 19999 becomes 10000.
  uint64_t n = scaled / unit + (scaled % unit >= unit / 2 ? 1 : 0);
  const auto length = [&](uint64_t k) { return hz == 0 ? k * kPeriod60 / 3 : k * kPeriod50; };
  // At least one period, even when the longest exposure is shorter than that.
  if (n == 0) n = 1;
  else if (n > 1 && length(n) > p.ExpoTimeMax) --n;
  const uint32_t candidate = uint32_t(std::min<uint64_t>(length(n), std::numeric_limits<uint32_t>::max()));
  // A request of 1 asks for the period itself, which AeRun uses as its grid step, so the callback
  // is not consulted.
  if (time_us == 1) return candidate;
  return p.Callbacks.RealExpoTime(candidate);
}

// One call of the state machine: the pipeline's settings and state, with the values
// every step shares.
class AeRun {
 public:
  // Must run with the settings lock held: it keeps references to live settings and copies the
  // entry values before a step changes them. The time limits are rounded like any request, so that
  // the equality tests against tmin and tmax work on grid values.
  AeRun(Pipeline& p, const PlFrameHeader* info) : p_(p), s_(p.Settings), info_(info) {
    T0 = s_.ExposureTime;
    G0 = s_.ExposureAGain;
    tmin = Crt(p.AeTimeMin);
    tmax = Crt(p.AeTimeMax);
    gmin = p.AeGainMin;
    gmax = p.AeGainMax;
    pol = s_.AePolicy;
    once = s_.AutoExposureEnable == 2;
    target = s_.AutoExposureTarget;
    flicker = s_.HZ50 <= 1;
    P = flicker ? Crt(1) : 0;
    tol = flicker ? 6 : 3;
  }

  int32_t Run(int32_t nBri);

 private:
  uint32_t& T() { return s_.ExposureTime; }
  uint16_t& G() { return s_.ExposureAGain; }
  // Uses the frequency setting directly. CalcRealExpoTime would take SettingsMutex, which the
  // caller of AutoExposure already holds.
  uint32_t Crt(uint32_t t) const { return RealExpoTime(p_, s_.HZ50, t); }
  bool Evaluated();
  int32_t Finish();
  int32_t GiveUp(const char* why, int32_t b);
  void Record(int k, int32_t b);
  bool MovedSince(int k) const;
  bool ConditionChanged(int32_t b) const;
  bool Restart(int32_t b);
  int32_t StepAndFinish(int32_t b, bool fine);
  void Step(uint32_t& t1, uint16_t& g1, bool fine);
  void StepOnePoint(uint32_t& t1, uint16_t& g1);
  int64_t Interpolate(int i, int j, int64_t xi, int64_t xj, bool time) const;
  // Time of an equal exposure at the least gain (64-bit; 0 when it leaves 32 bits).
  uint32_t TimeAtLeastGain() const;

  Pipeline& p_;
  PlSettings& s_;
  const PlFrameHeader* info_;
  // Exposure at entry, kept as the base for damping and for telling which way the time moved.
  uint32_t T0 = 0;
  uint16_t G0 = 0;
  uint32_t tmin = 0, tmax = 0, gmin = 0, gmax = 0;
  uint8_t pol = 0;
  bool once = false;
  int32_t target = 0;
  bool flicker = false;
  // One light period in µs (10000 at 50 Hz, 8333 at 60 Hz), or 0 with anti-flicker off.
  uint32_t P = 0;
  // Brightness change put down to noise before the scene counts as changed; wider with
  // anti-flicker on.
  int32_t tol = 3;
};

// A frame whose header matches the current time and gain is judged at once and leaves the count
// alone. Otherwise the count decides: with a step of 3, the third lagging frame after a change is
// evaluated.
bool AeRun::Evaluated() {
  if (info_ != nullptr && info_->ExpoTime == T() && info_->ExpoGain == G()) return true;
  // A step of 0 waits for a frame that carries the current values.
  const uint32_t step = p_.Model->aedelay;
  if (step == 0) return false;
  ++p_.AeFrameCount;
  return p_.AeFrameCount % step == 0;
}

int32_t AeRun::Finish() {
  if (pol != 2) {
    if (flicker && pol != 0) {
      // Any change moves by at least one light period.
      const uint32_t t = Crt(T());
      // Damping can shrink an increase until it rounds back to the old time. At 50 Hz, 20000
      // damped to 22000 rounds to 20000, so one period is added and the result is 30000.
      if (T() > T0) {
        T() = t == T0 ? t + P : t;
      } else {
        T() = (t == T0 && t >= P) ? t - P : t;
      }
    }
    // std::clamp needs its low bound not above its high one; the inner max keeps that true if the
    // limits are crossed.
    T() = std::clamp(T(), tmin, std::max(tmin, tmax));
  }
  if (pol != 0) G() = uint16_t(std::clamp<uint32_t>(G(), gmin, std::max(gmin, gmax)));
  return 0;
}

// Ends a once run. The -1 makes PL_AutoExposure switch the mode off and send the gave-up event.
int32_t AeRun::GiveUp(const char* why, int32_t b) {
  OSTREL_TRACE("%s: once exit without stable, %s, nBri = %d, threshold = %d", "AutoExposure", why, b,
               int32_t(s_.AeThreshold));
  p_.AeStatus = 0;
  return -1;
}

// States 3 and 4 tune the gain at a fixed time: their points keep both values.
void AeRun::Record(int k, int32_t b) {
  const bool both = k >= 2;
  p_.AeRefBri[k] = b;
  // Points 0 and 1 store only what the policy moves: time for 0, gain for 2, both for the others.
  // The skipped field keeps an old value, so readers must choose by policy as MovedSince does.
  if (both || pol != 2) p_.AeRefTime[k] = T();
  if (both || pol != 0) p_.AeRefGain[k] = G();
}

// Tells whether the exposure differs from point k. Without such a move, a brightness that crosses
// the target comes from the scene and must not form a bracket.
bool AeRun::MovedSince(int k) const {
  const bool time = s_.ExposureTime != p_.AeRefTime[k];
  const bool gain = s_.ExposureAGain != p_.AeRefGain[k];
  if (k >= 2) return time || gain;
  if (pol == 0) return time;
  if (pol == 2) return gain;
  return time || gain;
}

// Detects that the stored points no longer describe the scene. Run calls it before recording the
// new brightness, since recording would overwrite the evidence.
bool AeRun::ConditionChanged(int32_t b) const {
  const int32_t* bri = p_.AeRefBri;
  // The reading moved further from the target than the single reference, on the same side. With
  // target 120, reference 150 and tolerance 3, a reading of 154 counts as a change.
  const auto off = [&](int32_t c) { return (c > target && b > c + tol) || (c <= target && b < c - tol); };
  // A bracket holds while its dark end is not above the target, its bright end not below it, and
  // the new reading lies between them, each within the tolerance.
  const auto bracket_broken = [&](int dark, int bright) {
    return target - bri[bright] > tol || bri[dark] - target > tol || bri[dark] - b > tol || b - bri[bright] > tol;
  };
  const int32_t d = std::abs(b - p_.AeLastBri);
  // Progress is too small when the remaining error is over ten times the last change: at target
  // 120, going from 185 to 180 gives 0.1 x 60 = 6 > 5.
  const bool stuck = 0.1 * std::abs(b - target) > double(d);
  switch (p_.AeStatus) {
    case 1: return off(bri[0]);
    case 3: return off(bri[2]);
    case 2: {
      if (bracket_broken(0, 1)) return true;
      const uint32_t* t = p_.AeRefTime;
      const uint32_t* g = p_.AeRefGain;
      bool inverted = false;
      // The dark point must not have the larger exposure. Where both values can move, policy 3
      // compares time first and policy 1 gain first, using the other on a tie.
      if (pol == 0) inverted = t[0] > t[1];
      else if (pol == 2) inverted = g[0] > g[1];
      else if (pol == 3) inverted = t[0] != t[1] ? t[0] > t[1] : g[0] > g[1];
      else inverted = g[0] != g[1] ? g[0] > g[1] : t[0] > t[1];
      if (inverted) return true;
      return d > tol ? stuck : b > kOverExposed;
    }
    case 4:
      if (bracket_broken(2, 3)) return true;
      return d > 0 ? stuck : b > kOverExposed;
    default:
      return false;
  }
}

uint32_t AeRun::TimeAtLeastGain() const {
  if (gmin == 0) return 0;
  // Rounded to nearest: gain 200 at 10000 µs with a least gain of 100 gives 20000 µs.
  const uint64_t t = (uint64_t(s_.ExposureAGain) * s_.ExposureTime + gmin / 2) / gmin;
  return t > std::numeric_limits<uint32_t>::max() ? 0 : uint32_t(t);
}

// Returns true when it changed the exposure, which Run then passes through Finish. On false the
// exposure is kept and the next evaluated frame starts from state 0.
bool AeRun::Restart(int32_t b) {
  if (p_.AeOverPolicy == 0 && b > kOverExposed) {
    if (pol != 2) T() = tmin;
    if (pol != 0) G() = uint16_t(gmin);
    p_.AeStatus = 0;
    return true;
  }
  if (pol == 1 && G() != gmin && T() < tmax) {
    T() = Crt(TimeAtLeastGain());
    G() = uint16_t(gmin);
    return true;
  }
  // Policy 3 prefers gain to time, so the exposure is moved to the shortest time with the gain
  // raised by the same factor. The tmin test guards the division.
  if (pol == 3 && T() != tmin && G() < gmax && tmin != 0) {
    G() = ToU16(double(T()) / double(tmin) * G());
    T() = tmin;
    return true;
  }
  p_.AeStatus = 0;
  return false;
}

// Finds the value for the target on the line through dark point i and bright point j. With 80 at
// 10000 and 160 at 20000, target 120 gives 20000 - 40 x 10000 / 80 = 15000.
int64_t AeRun::Interpolate(int i, int j, int64_t xi, int64_t xj, bool time) const {
  const int32_t bi = p_.AeRefBri[i];
  const int32_t bj = p_.AeRefBri[j];
  if (bj <= kOverExposed) {
    // Two points at one brightness give no slope: keep the bright point.
    if (bj == bi) return xj;
    return xj + int64_t(target - bj) * (xj - xi) / int64_t(bj - bi);
  }
  // A clipped bright point has no usable slope, so the search splits the range instead: time a
  // quarter of the way up from the dark point, gain at the middle.
  return time ? xi + (xj - xi) / 4 : (xi + xj) / 2;
}

// Steps from point 0 alone, taking brightness as proportional to exposure: 40 with a target of 120
// asks for three times as much. Run raises the brightness to at least 1, so the division is
// defined, and the factor is held to 0.1..10.
void AeRun::StepOnePoint(uint32_t& t1, uint16_t& g1) {
  const double ratio = double(target) / double(p_.AeRefBri[0]);
  const double r = ratio < 0.1 ? 0.1 : std::min(ratio, 10.0);
  const uint32_t over = p_.AeOverPolicy;
  const double k = over * 0.001;
  const uint32_t time_max = p_.AeTimeMax;
  const uint32_t time_min = p_.AeTimeMin;
  // The cap as a time x gain product: policy 500 allows half of the largest exposure.
  const uint32_t lmax = ToU32(double(gmax) * double(time_max) * k);
  const bool hot = over > 1 && p_.AeRefBri[0] > kOverExposed;
  const uint32_t t0 = p_.AeRefTime[0];
  const uint32_t g0 = p_.AeRefGain[0];
  // Rounding to the grid can undo a small step, so a result equal to t0 moves one whole period in
  // the wanted direction. The t >= P test keeps the subtraction from wrapping.
  const auto away_from_t0 = [&](uint32_t t, bool up) {
    t = Crt(t);
    if (flicker && t == t0) t = up ? t + P : (t >= P ? t - P : t);
    return t;
  };
  if (r > 1) {
    switch (pol) {
      case 0: t1 = ToU32(t0 * r); break;
      case 2: g1 = ToU16(g0 * r); break;
      case 3:
        // Policy 3 raises gain first and lengthens the time only once gain is at its maximum.
        if (g0 == gmax) {
          t1 = ToU32(t0 * r);
          g1 = uint16_t(g0);
        } else {
          t1 = tmin;
          g1 = ToU16(g0 * r);
        }
        break;
      default:
        // Policy 1 is the mirror image: time grows at the least gain, and gain rises only once the
        // time is at its maximum.
        if (t0 == tmax) {
          t1 = t0;
          g1 = ToU16(g0 * r);
        } else {
          t1 = away_from_t0(ToU32(t0 * r), true);
          g1 = uint16_t(gmin);
        }
        break;
    }
    return;
  }
  switch (pol) {
    case 0: {
      t1 = ToU32(t0 * r);
      if (hot) {
        const uint64_t c = (uint64_t(time_max) * over + 500) / 1000;
        const uint32_t cap = c > std::numeric_limits<uint32_t>::max() ? 0 : uint32_t(c);
        if (t1 > cap) {
          t1 = cap;
          // A capped step no longer follows the proportion, so the search starts over from state 0
          // with a new reference.
          p_.AeStatus = 0;
        }
      }
      t1 = away_from_t0(t1, false);
      break;
    }
    case 2:
      g1 = ToU16(g0 * r);
      if (hot && g1 > GainPerMille(gmax, over)) {
        g1 = ToU16(int64_t(GainPerMille(gmax, over)));
        p_.AeStatus = 0;
      }
      break;
    case 3:
      // When darkening, policy 3 gives back time first and lowers gain only at the shortest time.
      if (t0 == tmin) {
        t1 = t0;
        g1 = ToU16(g0 * r);
        if (hot && g1 > GainPerMille(gmax, over)) {
          g1 = ToU16(int64_t(GainPerMille(gmax, over)));
          p_.AeStatus = 0;
        }
        break;
      }
      g1 = uint16_t(g0);
      t1 = ToU32(t0 * r);
      if (p_.AeRefBri[0] > kOverExposed) {
        // The time cannot go below its minimum, so gain takes the rest of the cut. With t0 1500,
        // g0 400, factor 0.5 and a minimum of 1000, the time stays 1000 and gain becomes 300: half
        // the old product.
        if (t1 < time_min && time_min != 0) {
          t1 = time_min;
          g1 = ToU16(g0 * r * t0 / time_min);
        }
        if (over > 1 && uint64_t(g1) * t1 > lmax) {
          if (time_min > time_max * k && time_min != 0) {
            t1 = time_min;
            g1 = ToU16(int64_t(uint64_t(gmax) * time_max / time_min));
          } else {
            g1 = uint16_t(std::min<uint32_t>(gmax, 65535));
            t1 = ToU32(time_max * k);
          }
        }
        p_.AeStatus = 0;
      }
      break;
    default:
      // Policy 1 lowers gain first; at the least gain only the time is left to shorten.
      if (g0 == gmin) {
        g1 = uint16_t(gmin);
        t1 = ToU32(t0 * r);
        if (hot && gmin != 0 && uint64_t(t1) * gmin > lmax) t1 = lmax / gmin;
        t1 = away_from_t0(t1, false);
        p_.AeStatus = 0;
        break;
      }
      t1 = t0;
      g1 = ToU16(g0 * r);
      if (p_.AeRefBri[0] > kOverExposed) {
        // The part of the cut that gain cannot take below its minimum is moved to the time,
        // keeping the intended product.
        if (g1 < gmin && gmin != 0) {
          g1 = uint16_t(gmin);
          t1 = ToU32(t0 * r * g0 / gmin);
        }
        if (over > 1 && uint64_t(g1) * t1 > lmax) {
          // Both branches land on the capped product. Normally the time is at its maximum and gain
          // scaled down; if that gain would be below the minimum, gain stays there and the time is
          // shortened.
          if (gmin > gmax * k && gmin != 0) {
            g1 = uint16_t(gmin);
            t1 = ToU32(time_max * k * gmax / gmin);
          } else {
            t1 = time_max;
            g1 = ToU16(gmax * k);
          }
        }
        p_.AeStatus = 0;
      }
      t1 = away_from_t0(t1, false);
      break;
  }
}

// Computes the next time and gain into t1 and g1 without writing the settings, so StepAndFinish
// can still compare them. `fine` selects points 2 and 3, where only gain moves.
void AeRun::Step(uint32_t& t1, uint16_t& g1, bool fine) {
  t1 = T();
  g1 = G();
  const uint32_t* t = p_.AeRefTime;
  const uint32_t* g = p_.AeRefGain;
  if (fine) {
    if (p_.AeStatus == 3) {
      const double ratio = std::min(double(target) / double(p_.AeRefBri[2]), 10.0);
      g1 = ToU16(ratio * g[2]);
    } else {
      g1 = ToU16(Interpolate(2, 3, g[2], g[3], false));
    }
    t1 = Crt(t[2]);
    return;
  }
  if (p_.AeStatus == 2) {
    const auto time = [&] { return ToU32(Interpolate(0, 1, t[0], t[1], true)); };
    const auto gain = [&] { return ToU16(Interpolate(0, 1, g[0], g[1], false)); };
    switch (pol) {
      case 0: t1 = time(); break;
      case 2: g1 = gain(); break;
      case 3:
        if (g[0] == gmax) {
          g1 = uint16_t(g[0]);
          t1 = time();
        } else {
          g1 = gain();
          t1 = tmin;
        }
        break;
      default:
        // A dark point already at the longest time leaves gain as the only way to get brighter.
        if (t[0] == tmax) {
          t1 = t[0];
          g1 = gain();
          break;
        }
        t1 = Crt(time());
        g1 = uint16_t(gmin);
        if (flicker) {
          // If the bracket spans more than one period, an estimate that rounds onto an end moves
          // one period inside, so each step tests a new time: between 10000 and 40000, 12000
          // rounds to 10000 and becomes 20000. With no grid time left between the ends, the dark
          // time is chosen, from which state 2 goes on to tune gain. The signed difference avoids
          // wrapping.
          if (int64_t(t[1]) - int64_t(t[0]) > int64_t(P)) {
            if (t1 == t[0]) t1 = t[0] + P;
            else if (t1 == t[1]) t1 = t[1] - P;
          } else {
            t1 = t[0];
          }
        }
        break;
    }
  } else {
    StepOnePoint(t1, g1);
  }
  if (pol != 2) t1 = Crt(t1);
}

int32_t AeRun::StepAndFinish(int32_t b, bool fine) {
  uint32_t t1 = 0;
  uint16_t g1 = 0;
  Step(t1, g1, fine);
  const bool same = (pol == 0 && t1 == T()) || (pol == 2 && g1 == G()) ||
                    ((pol == 1 || pol == 3) && t1 == T() && g1 == G());
  // In once mode an unchanged result would repeat without end, so the run stops here.
  if (once && same) return GiveUp("step is too big and result is the same as the last one", b);
  if (pol != 2) T() = t1;
  if (pol != 0) G() = g1;
  // An over-exposed frame takes its full step, without damping. Finish is skipped too; Run's range
  // checks correct the values on the next evaluated frame.
  if (b > kOverExposed) return 0;
  const double dt = std::min<uint16_t>(uint16_t(s_.ExpoTimeDamp), 1000) / 1000.0;
  const double dg = std::min<uint16_t>(uint16_t(s_.ExpoGainDamp), 1000) / 1000.0;
  // Damping is the share of the old value kept, in 1/1000: 250 turns a step from 10000 to 20000
  // into 17500, and 1000 cancels the step.
  if (pol != 2) T() = ToU32(T() * (1 - dt) + T0 * dt);
  if (pol != 0) G() = ToU16(G() * (1 - dg) + G0 * dg);
  return Finish();
}

// The order matters: over-exposure is handled before the evaluation test, so that even a lagging
// frame can trigger the jump down. Range repair, the stability test and the once-mode limits come
// before the states.
int32_t AeRun::Run(int32_t nBri) {
  const bool evaluated = Evaluated();
  if (nBri > kOverExposed) {
    OSTREL_TRACE("%s: over exposure, nBri = %d, aeStatus = %d, autoexpo = %d", "AutoExposure", nBri,
                 int32_t(p_.AeStatus), int32_t(s_.AutoExposureEnable));
    if (once && evaluated && T() == tmin && G() == gmin) return GiveUp("over exposure", nBri);
    if (p_.AeOverPolicy == 0 && (p_.AeStatus == 0 || (p_.AeStatus == 1 && p_.AeRefBri[0] > kOverExposed))) {
      if (pol != 2) T() = tmin;
      if (pol != 0) G() = uint16_t(gmin);
      return Finish();
    }
  }
  if (!evaluated) return -2;
  // Values outside the range (or off the anti-flicker grid) are repaired first.
  if (pol != 2) {
    const uint32_t grid = Crt(T());
    // A difference below 10 µs from the grid is accepted.
    const bool off_grid = flicker && (grid > T() ? grid - T() : T() - grid) >= 10;
    if (off_grid || T() < tmin || T() > tmax) {
      T() = off_grid ? grid : std::clamp(T(), tmin, std::max(tmin, tmax));
      p_.AeStatus = 0;
      // The frame was taken with the values just replaced, so it cannot serve as a reference
      // point; the step ends here.
      return 0;
    }
  }
  if (pol != 0 && (G() < gmin || G() > gmax)) {
    G() = uint16_t(std::clamp<uint32_t>(G(), gmin, std::max(gmin, gmax)));
    p_.AeStatus = 0;
    return 0;
  }
  // Brightness is later used as a divisor, so a black frame counts as 1.
  const int32_t b = std::max(nBri, 1);
  // The comparison is strict: target 120 with threshold 5 accepts 116 to 124, and a threshold of 0
  // accepts nothing.
  if (std::abs(b - target) < int32_t(s_.AeThreshold)) {
    p_.AeStatus = 0;
    OSTREL_TRACE(once ? "%s: stable now, once finish, nBri = %d, threshold = %d" : "%s: stable now, nBri = %d, threshold = %d",
                 "AutoExposure", b, int32_t(s_.AeThreshold));
    return 1;
  }
  OSTREL_TRACE("%s: nBri = %d, aeStatus = %d, aeRefBri = %d, %d, %d, %d", "AutoExposure", b, int32_t(p_.AeStatus),
               p_.AeRefBri[0], p_.AeRefBri[1], p_.AeRefBri[2], p_.AeRefBri[3]);
  if (once) {
    // A once run gives up only when every value its policy may move is at the limit; policies 1
    // and 3 need both time and gain there.
    const bool top = (pol == 0 && T() == tmax) || (pol == 2 && G() == gmax) ||
                     ((pol == 1 || pol == 3) && T() == tmax && G() == gmax);
    const bool bottom = (pol == 0 && T() == tmin) || (pol == 2 && G() == gmin) ||
                        ((pol == 1 || pol == 3) && T() == tmin && G() == gmin);
    if (b < target && top) return GiveUp("too dark", b);
    if (b >= target && bottom) return GiveUp("too bright", b);
  }
  const auto restart = [&](int from) {
    OSTREL_TRACE("%s: condition change from %d, nBri = %d", "AutoExposure", from, b);
    return Restart(b) ? Finish() : 0;
  };
  switch (p_.AeStatus) {
    case 0:
      // Before a reference is taken, the exposure is moved to where the policy would have put it,
      // at about equal brightness: for policy 1, gain 400 at 10000 µs becomes gain 100 at 40000 µs
      // if the limits allow.
      if (pol == 1 && G() != gmin && T() < tmax) {
        T() = std::clamp(Crt(TimeAtLeastGain()), tmin, std::max(tmin, tmax));
        G() = uint16_t(gmin);
        return Finish();
      }
      if (pol == 3 && T() != tmin && G() < gmax && tmin != 0) {
        G() = uint16_t(std::clamp<uint32_t>(ToU16(double(T()) / double(tmin) * G()), gmin, std::max(gmin, gmax)));
        T() = tmin;
        return Finish();
      }
      Record(0, b);
      p_.AeStatus = 1;
      return StepAndFinish(b, false);
    case 1:
      if (ConditionChanged(b)) return restart(1);
      // The target was crossed downwards. The old reference must be copied to the bright slot
      // before Record overwrites slot 0.
      if (b < target && p_.AeRefBri[0] > target && MovedSince(0)) {
        p_.AeRefBri[1] = p_.AeRefBri[0];
        p_.AeRefTime[1] = p_.AeRefTime[0];
        p_.AeRefGain[1] = p_.AeRefGain[0];
        p_.AeStatus = 2;
        p_.AeLastBri = b;
        // Crossed upwards: the new point becomes the bright end. A clipped reading is refused here
        // and replaces the reference instead, so the search stays on one point.
        Record(0, b);
      } else if (b >= target && p_.AeRefBri[0] < target && b <= kOverExposed && MovedSince(0)) {
        Record(1, b);
        p_.AeStatus = 2;
        p_.AeLastBri = b;
      } else {
        Record(0, b);
      }
      return StepAndFinish(b, false);
    case 2:
      if (ConditionChanged(b)) return restart(2);
      // Each frame replaces the end on its own side of the target, which narrows the bracket.
      Record(b < target ? 0 : 1, b);
      p_.AeLastBri = b;
      // The bracket is one light period wide and the current time is its dark end, so time can get
      // no closer. Fine tuning starts from this point, raising gain from its minimum.
      if (flicker && pol == 1 && p_.AeRefTime[1] - p_.AeRefTime[0] == P && T() == p_.AeRefTime[0]) {
        p_.AeStatus = 3;
        p_.AeRefGain[2] = gmin;
        p_.AeRefBri[2] = b;
        p_.AeRefTime[2] = p_.AeRefTime[0];
        return StepAndFinish(b, true);
      }
      return StepAndFinish(b, false);
    case 3:
      if (pol != 1) return 0;
      if (ConditionChanged(b)) return restart(3);
      // The same crossing logic as state 1, on points 2 and 3, to bracket the gain.
      if (b < target && p_.AeRefBri[2] > target && MovedSince(2)) {
        p_.AeRefBri[3] = p_.AeRefBri[2];
        p_.AeRefTime[3] = p_.AeRefTime[2];
        p_.AeRefGain[3] = p_.AeRefGain[2];
        p_.AeStatus = 4;
        p_.AeLastBri = b;
        Record(2, b);
      } else if (b >= target && p_.AeRefBri[2] < target && MovedSince(2)) {
        Record(3, b);
        p_.AeStatus = 4;
        p_.AeLastBri = b;
      } else {
        Record(2, b);
      }
      return StepAndFinish(b, true);
    case 4:
      if (pol != 1) return 0;
      if (ConditionChanged(b)) return restart(4);
      Record(b < target ? 2 : 3, b);
      p_.AeLastBri = b;
      return StepAndFinish(b, true);
    default:
      p_.AeStatus = 0;
      return 0;
  }
}

bool RawFormat(uint8_t f) { return f <= 4 || (f >= 12 && f <= 18); }
bool YuvFormat(uint8_t f) { return f == 5 || f == 6 || f == 7 || f == 11; }

// The brightness of the AE rectangle (8-bit scale), or -1 for no measurement;
// `percent` is the AePercent setting.
int32_t Measure(Pipeline& p, uint8_t percent, const void* data, const int32_t* roi,
                const PlFrameHeader* info) {
  // The brightness comes from the frame header here, so neither the image nor the region is read.
  // The second value is used when a real percentage is set.
  if (p.IspBrightness != 0) {
    if (info == nullptr) return -1;
    const bool plain = percent == 0 || percent == 100;
    return int32_t(std::min<uint32_t>(plain ? info->Brightness[0] : info->Brightness[1], 255));
  }
  if (data == nullptr) return -1;
  IntensityRect r{p.AeRectPx[0], p.AeRectPx[1], p.AeRectPx[2], p.AeRectPx[3]};
  int32_t w = p.Width;
  int32_t h = p.Height;
  if (roi != nullptr) {
    // The rectangle is in full-frame pixels and must lie wholly inside the region. It is then
    // shifted to the region's origin: 6..14 in a region 5..15 becomes 1..9 in a width of 10.
    if (r.left < roi[0] || r.right > roi[2] || r.top < roi[1] || r.bottom > roi[3]) {
      OSTREL_TRACE("%s: bad roi, ae = [%d, %d, %d, %d], roi = [%d, %d, %d, %d]", "AutoExposure", r.left, r.top,
                   r.right, r.bottom, roi[0], roi[1], roi[2], roi[3]);
      return -1;
    }
    r = {r.left - roi[0], r.top - roi[1], r.right - roi[0], r.bottom - roi[1]};
    w = roi[2] - roi[0];
    h = roi[3] - roi[1];
  }
  const uint8_t f = p.PixelFormat;
  const bool wide = p.Form16 != 0;
  const auto* d8 = static_cast<const uint8_t*>(data);
  const auto* d16 = static_cast<const uint16_t*>(data);
  if (percent >= 1 && percent <= 99 && RawFormat(f)) {
    // One counter for each possible sample value; the buffer stays in the pipeline for later
    // frames.
    p.AeHistogram.resize(wide ? 65536 : 256);
    return wide ? PeakAverageIntensityUshort(percent, w, h, r, p.BitDepth, d16, p.AeHistogram)
                : PeakAverageIntensityByte(percent, w, h, r, d8, p.AeHistogram);
  }
  if ((p.Model->info.flag & kModelIspBits) != 0) {
    return wide ? GetAverageIntensityIsp16(w, h, r, p.Model->maxbitdepth, d16, f)
                : GetAverageIntensityIsp(w, h, r, p.Model->maxbitdepth, d8, f);
  }
  if (RawFormat(f)) return wide ? AvgIntensityUshort(w, h, r, p.BitDepth, d16) : AvgIntensityByte(w, h, r, d8);
  if (YuvFormat(f)) return AvgIntensityYuv(p.Width, p.Height, r, d8, p.YuvLumaTable, f);
  if (f == 9 || f == 10) return AvgIntensityGmcy(p.Width, p.Height, r, d8);
  return -1;
}

// Each flag is read under its own mutex, released before the next is taken, so no two of these
// locks are held together.
bool AccumulationRunning(Pipeline& p) {
  const auto running = [](std::mutex& m, const uint8_t& flag) {
    std::lock_guard<std::mutex> lock(m);
    return flag != 0;
  };
  return running(p.FfcMutex, p.FfcRequest) || running(p.DfcMutex, p.DfcRequest) ||
         running(p.FpncMutex, p.FpncRequest);
}

}  // namespace

uint32_t GainPerMille(uint32_t gain, uint32_t per_mille) {
  const uint64_t product = uint64_t(gain) * per_mille;
  // True exactly when the rounded quotient would need more than 32 bits. 5000 at 500 gives 2500;
  // 0xFFFFFFFF still fits at 1000 but gives 0 at 1001.
  if (product + 500 >= 1000ULL << 32) return 0;
  return uint32_t((product + 500) / 1000);
}

uint32_t CalcRealExpoTime(Pipeline& p, uint32_t time_us) {
  const uint8_t hz = PL_ReadSettings(p, [](const PlSettings& s) { return s.HZ50; });
  return RealExpoTime(p, hz, time_us);
}

int32_t AutoExposure(Pipeline& p, int32_t brightness, const PlFrameHeader* info) {
  AeRun run(p, info);
  return run.Run(brightness);
}

void PL_SetOverPolicy(Pipeline* p, uint32_t policy) {
  if (p == nullptr) return;
  std::lock_guard<std::mutex> lock(p->SettingsMutex);
  p->AeOverPolicy = policy;
}

void PL_AutoExposure(Pipeline* p, const void* data, const int32_t* roi, const PlFrameHeader* info) {
  if (p == nullptr) return;
  uint8_t percent = 0;
  {
    // Held just long enough to copy what Measure needs, so other threads can use the settings
    // while the image is scanned.
    std::lock_guard<std::mutex> lock(p->SettingsMutex);
    if (p->Settings.AutoExposureEnable == 0) return;
    percent = p->Settings.AePercent;
  }
  if (AccumulationRunning(*p)) return;
  const int32_t brightness = Measure(*p, percent, data, roi, info);
  uint32_t code = 0;
  bool call = false;
  uint32_t time = 0;
  uint16_t gain = 0;
  {
    // The step writes the exposure settings.
    PlSettingsWrite write(*p);
    const uint32_t before = p->AeStatus;
    if (brightness >= 0) {
      const int32_t r = AutoExposure(*p, brightness, info);
      // A result of -2 matches neither test, so a frame that was not evaluated leaves the stable
      // flag as it was.
      if (r == 1) p->AeStable = 1;
      else if (r == 0 || r == -1) p->AeStable = 0;
      // Either outcome ends a once run and switches the mode off, so it reports once. Continuous
      // mode reports on every stable evaluation.
      if (p->Settings.AutoExposureEnable == 2 && (r == 1 || r == -1)) {
        p->Settings.AutoExposureEnable = 0;
        code = r == 1 ? kAeEventReached : kAeEventGaveUp;
      } else if (p->Settings.AutoExposureEnable == 1 && r == 1) {
        code = kAeEventReached;
      }
    }
    time = p->Settings.ExposureTime;
    gain = p->Settings.ExposureAGain;
    // Compared even when there was no measurement, so an exposure set elsewhere is also passed on
    // here.
    if (time == p->CurExpoTime && gain == p->CurGain) {
      OSTREL_TRACE("%s: idle, %u, %hu", "PL_AutoExposure", time, gain);
      // Back at rest: the next lagging frame is evaluated at once. A step of 0 never
      // evaluates lagging frames, so it keeps its count.
      const uint32_t step = p->Model->aedelay;
      // With a step of 3 the count becomes 2, and the next lagging frame brings it to 3, which is
      // due.
      if (p->AeStatus == 0 && before != 0 && step != 0) p->AeFrameCount = step - 1;
    } else {
      OSTREL_TRACE("%s: call, new = %u, %hu, old = %u, %hu", "PL_AutoExposure", time, gain, p->CurExpoTime,
                   p->CurGain);
      p->CurExpoTime = time;
      p->CurGain = gain;
      // Frames already under way carry the old exposure, so the wait for lagging frames starts
      // again.
      p->AeFrameCount = 0;
      call = true;
    }
  }
  // Called after the lock's scope has ended, from local copies, so a handler may take the settings
  // lock itself. The new exposure goes out before the event.
  if (call) p->Callbacks.ExpoProcBoth(gain);
  if (code != 0) p->Callbacks.EventProc(code);
}

}  // namespace ostrel
