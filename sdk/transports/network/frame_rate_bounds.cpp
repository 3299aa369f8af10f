/*
 * Derives the frame-rate limits and the wait percent from the numbers a camera reports. LineTime
 * feeds GetMaxFrameRate, which stretches it for the allowed bandwidth and divides the sensor clock
 * by line time times lines. GetMinFrameRate uses the plain timing word instead. All are pure
 * functions of their arguments.
 */
#include "network/frame_rate_bounds.h"

#include <algorithm>

namespace ostrel {
namespace {

uint32_t TimingWord(const DescResolution& r, uint32_t depth) { return r.timing[depth > 0 ? 1 : 0]; }

bool HasRoi(const RateInputs& in) { return in.roi[0] || in.roi[1] || in.roi[2] || in.roi[3]; }

}  // namespace

uint32_t LineTime(const RateInputs& in) {
  if (in.res == nullptr) return 0;
  const DescResolution& r = *in.res;
  const uint32_t base = TimingWord(r, in.depth);
  if (r.timing_values.empty()) return base;
  const int64_t w = HasRoi(in) ? int64_t(in.roi[2]) - in.roi[0] : r.width;
  uint32_t p = r.pixels;
  // Without a pixel count from the camera, the full height plus margin times the width stands in
  // for it.
  if (p == 0) p = uint32_t((in.vminmargin + uint32_t(r.height)) * uint32_t(r.width));
  // A depth beyond the list uses its last value.
  const uint32_t d = std::min<uint32_t>(in.depth, uint32_t(r.timing_values.size() - 1));
  const uint64_t q = uint64_t(p) * r.timing_values[d];
  if (q == 0 || w < 0) return base;
  // Adding q / 2 rounds to the nearest unit. A result too wide for 32 bits falls back to the
  // timing word, which is also the lower bound.
  const uint64_t t = (uint64_t(w) * in.sensorclock + q / 2) / q;
  return t < (uint64_t(1) << 32) ? std::max(base, uint32_t(t)) : base;
}

uint32_t GetMaxFrameRate(const RateInputs& in, uint32_t bandwidth) {
  if (in.res == nullptr || bandwidth == 0) return 0;
  uint64_t lines = in.res->lines;
  if (lines == 0) {
    lines = HasRoi(in) ? uint64_t(std::max<int64_t>(int64_t(in.roi[3]) - in.roi[1], 0)) + in.vminmargin
                       : uint64_t(in.vminmargin) + uint32_t(std::max(in.res->height, 0));
  }
  // At 30 percent a line time of 1000 becomes 3333, then 3334 because it must be even. With 1100
  // lines and a 110 MHz clock that gives 29.
  uint32_t lt = uint32_t(uint64_t(LineTime(in)) * 100 / bandwidth);
  // The cap is even, so the rounding below cannot push the value past it.
  if (lt > 0xFFFE) lt = 0xFFFE;
  if (lt & 1) ++lt;
  const uint64_t divisor = uint64_t(lt) * lines;
  if (divisor == 0) return 0;
  return uint32_t(in.sensorclock / divisor);
}

uint32_t GetMinFrameRate(const RateInputs& in) {
  if (in.res == nullptr) return 1;
  const uint64_t divisor = uint64_t(TimingWord(*in.res, in.depth)) * in.vminmax;
  if (divisor == 0) return 1;
  // One above the quotient: 110000000 / (1000 x 65535) is 1, so the answer is 2.
  return uint32_t(in.sensorclock / divisor + 1);
}

uint32_t StartWaitPercent(int32_t override_percent, uint8_t trigger_mode, bool realtime, int32_t option) {
  if (override_percent >= 0 && override_percent <= 100) return uint32_t(override_percent);
  if (trigger_mode != 0) return 100;
  if (realtime) return 0;
  return uint32_t(std::clamp(option, 0, 100));
}

}  // namespace ostrel
