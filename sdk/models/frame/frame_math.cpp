#include "models/frame/frame_math.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ostrel {

uint64_t TicksOf(double time, double ticks_per_unit) {
  const double t = time * ticks_per_unit;
  if (!(t > 0)) return 0;  // negative, zero or NaN
  // 2^64 is the first double past the range; the cast above it is undefined.
  if (t >= 18446744073709551616.0) return std::numeric_limits<uint64_t>::max();
  return uint64_t(t);
}

uint32_t MicrosecondsOfTicks(uint64_t ticks, double ticks_per_us) {
  if (!(ticks_per_us > 0)) return 0;
  const double us = double(ticks) / ticks_per_us + 0.5;
  return us >= 4294967295.0 ? UINT32_MAX : uint32_t(us);
}

TickWords SplitTicks(uint64_t ticks, TickWidth width) {
  const uint64_t v = std::min(ticks, width == TickWidth::k48 ? kMaxTicks48 : kMaxTicks32);
  return {uint16_t(v >> 32), uint16_t(v >> 16), uint16_t(v), v};
}

uint32_t FrameLines(const FrameLineInputs& in) {
  const unsigned __int128 d = (unsigned __int128)in.line_length * in.precise * in.divisor;
  if (d == 0) return in.min_frame;
  const unsigned __int128 q = in.numerator / d;
  return q > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(q);
}

double GainFloor(double gain_percent) {
  // NaN compares false and would slip through std::max; it floors as well.
  return gain_percent >= 100.0 ? gain_percent : 100.0;
}

double GainLawValue(GainLaw law, double gain_percent) {
  const double g = GainFloor(gain_percent);
  switch (law) {
    case GainLaw::kLog10Ratio:
      return std::log10(g / 100.0);
    case GainLaw::kQuotient409500:
      return 409500.0 / g;
    case GainLaw::kQuotient16000:
      return 16000.0 / g;
    case GainLaw::kTimes1_5:
      return g * 1.5;
  }
  return 0;
}

uint32_t GainQuotient(uint32_t numerator, uint32_t gain_percent) {
  return numerator / std::max<uint32_t>(gain_percent, 100);
}

RingLayout FrameRing(uint64_t image_bytes, uint32_t margin, uint32_t memory) {
  RingLayout r;
  const uint64_t slot = image_bytes + margin;
  r.slot_bytes = slot > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(slot);
  const uint64_t slots = slot == 0 ? 0 : memory / slot;
  // Kept to 16 bits as its register is; a wrapped depth only leaves memory unused.
  r.depth = uint16_t(slots == 0 ? 0 : slots - 1);
  r.ring_bytes = uint32_t(uint64_t(r.depth) * r.slot_bytes);  // at most `memory`
  return r;
}

LinePackingValues LinePacking(uint32_t width, uint32_t height, bool deep) {
  const uint32_t block = deep ? 512 : 1024;  // pixels of one 1024-byte block
  const uint32_t whole = width / block;
  const uint32_t rest = (width % block) / (block / 64);
  LinePackingValues v;
  v.whole = uint16_t(whole);
  v.rest = uint16_t(rest);
  v.word = uint16_t(rest * 256 + whole);
  v.rows = uint16_t(uint64_t(rest != 0 ? whole + 1 : whole) * height);
  return v;
}

}  // namespace ostrel
