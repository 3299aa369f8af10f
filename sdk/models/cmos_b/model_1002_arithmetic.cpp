#include "models/cmos_b/model_1002_arithmetic.h"

#include <algorithm>
#include <cmath>

#include "models/common/cmos_fpga_map.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::cmos_b {

namespace {

// Line lengths at full resolution by window width: <= 1024, <= 1100, <= 1150, <= 1200, more.
using WidthColumns1002 = uint16_t[5];

constexpr WidthColumns1002 kTableA1002[4] = {
    {2000, 2050, 2100, 2150, 2200},
    {1800, 1850, 1900, 1950, 2000},
    {1600, 1650, 1700, 1750, 1800},
    {1400, 1450, 1500, 1550, 1600},
};
constexpr uint16_t kTableAHalf1002[5] = {2200, 2000, 1800, 1600, 1450};

// Table B, speeds 0-2: [speed][deep]; speeds 3 and 4: one column whatever the depth.
constexpr WidthColumns1002 kTableB1002[3][2] = {
    {{1830, 2000, 2100, 2200, 2300}, {2230, 2400, 2500, 2600, 2700}},
    {{1630, 1800, 1900, 2000, 2100}, {2030, 2200, 2300, 2400, 2500}},
    {{1430, 1600, 1700, 1800, 1900}, {1830, 2000, 2100, 2200, 2300}},
};
constexpr WidthColumns1002 kTableBFast1002[2] = {
    {2230, 2400, 2500, 2550, 2600},
    {1830, 2000, 2100, 2150, 2200},
};
// 640 x 480: speeds 0-2 [speed][deep], speeds 3 and 4 one value.
constexpr uint16_t kTableBHalf1002[3][2] = {{2500, 2700}, {2400, 2600}, {2300, 2500}};
constexpr uint16_t kTableBHalfFast1002[2] = {2400, 2300};

size_t WidthColumn1002(uint32_t width) {
  if (width <= 1024) return 0;
  if (width <= 1100) return 1;
  if (width <= 1150) return 2;
  if (width <= 1200) return 3;
  return 4;
}

}  // namespace

Clock1002 ClockOf1002(const Timing1002& t, bool long_mode) {
  if (long_mode) return {.m = 32, .b = 6, .h = 12, .line = kLongLine1002};
  const uint16_t s = std::min<uint16_t>(t.speed, 4);
  const size_t col = WidthColumn1002(t.width);
  if (t.clocking == Clocking1002::kTableA) {
    Clock1002 c{.m = 42, .b = 2, .h = uint16_t(t.deep ? 12 : 6)};
    if (t.index != 0) {
      c.line = kTableAHalf1002[s];
    } else if (s == 4) {
      c.line = t.deep ? 1500 : 1450;
    } else {
      c.line = kTableA1002[s][col];
    }
    return c;
  }
  // B122 runs the 8-bit half whatever the pixel format.
  const bool deep = t.deep && t.clocking == Clocking1002::kTableB;
  Clock1002 c{.m = 40, .b = 2};
  if (s < 3) {
    c.h = deep ? 16 : 8;
    c.line = t.index != 0 ? kTableBHalf1002[s][deep ? 1 : 0] : kTableB1002[s][deep ? 1 : 0][col];
  } else {
    c.h = deep ? 16 : (t.index != 0 ? 5 : 6);
    c.line = t.index != 0 ? kTableBHalfFast1002[s - 3] : kTableBFast1002[s - 3][col];
  }
  return c;
}

uint32_t LongestExposure1002(const Clock1002& c) {
  if (c.m == 0) return 0;
  const uint64_t q = (12ull * c.m + uint64_t(c.b) * c.h * 131070ull * c.line) / (24ull * c.m);
  return q > 0xFFFFFFFFull ? 0 : uint32_t(q);
}

Clock1002 ClockFor1002(const Timing1002& t, bool long_mode, uint32_t wanted_us) {
  Clock1002 c = ClockOf1002(t, long_mode);
  if (wanted_us > LongestExposure1002(c)) c.line = kLongLine1002;
  return c;
}

HwList ClockList1002(const Clock1002& c) {
  HwList rows = cmos_a::CmosRows();
  rows.Sensor(0x3030, c.m).Sensor(0x302E, 2).Sensor(0x302C, c.b).Sensor(0x302A, c.h).Sensor(0x300C, c.line);
  return rows;
}

Lines1002 LinesOf1002(const Timing1002& t, bool long_mode, uint32_t time_us, uint32_t line) {
  const auto clamp16 = [](uint64_t v) { return uint16_t(v > 0xFFFF ? 0xFFFF : v); };
  Lines1002 out{.lines = 0, .line_to_apply = line};
  if (line == 0) return out;  // nothing to divide by: no lines, the line length as it is
  const uint64_t us = time_us;
  if (long_mode) {
    const uint64_t q = (16 * us + (3ull * line) / 2) / (3ull * line);
    out.lines = q > 0xFFFFFFFFull ? 0 : clamp16(q);
    return out;
  }
  if (t.clocking == Clocking1002::kTableA) {
    const uint64_t k = t.deep ? 21 : 42;
    const uint64_t lines = us * k / line;
    if (lines > 0xFFFF) {
      out.line_to_apply = kLongLine1002;
      out.lines = clamp16(us * k / kLongLine1002);
    } else {
      out.lines = uint16_t(lines);
    }
    return out;
  }
  const uint16_t s = std::min<uint16_t>(t.speed, 4);
  uint64_t k = s < 3 ? 30 : (t.index != 0 ? 48 : 40);
  if (t.deep && t.clocking == Clocking1002::kTableB) k = 15;
  const uint64_t q = (us * k + line / 2) / line;
  const uint64_t lines = q > 0xFFFFFFFFull ? 0 : q;
  if (lines >= 0x10000) {
    out.line_to_apply = kLongLine1002;
    out.lines = clamp16((us * k + 0x7FFF) / kLongLine1002);
  } else {
    out.lines = uint16_t(lines);
  }
  return out;
}

uint8_t GainToCoarseCode(uint16_t percent) {
  static constexpr GainRange kCoarse[] = {{.last = 124, .code = 0}, {.last = 199, .code = 1}, {.last = 249, .code = 2},
                                          {.last = 399, .code = 3}, {.last = 499, .code = 4}, {.last = 799, .code = 5},
                                          {.last = 999, .code = 6}};
  return uint8_t(GainCodeOf(RangeGain{.ranges = kCoarse, .top = 7}, percent));
}

uint16_t CoarseWord30B0(uint16_t read, uint8_t code) { return uint16_t((read & ~0x30u) + (code / 2) * 16u); }

uint16_t CoarseWord3EE4(uint16_t read, uint8_t code) { return uint16_t((read & ~0x100u) + ((code & 1) ? 256u : 0u)); }

// The rest of the gain after the coarse stage in 1/32 steps, as F132's factor codes; the stage
// it divides by is this sensor's.
uint16_t FineGain305E(uint16_t percent, uint8_t code) {
  const double g = percent < 100 ? 100.0 : double(percent);
  const double l = g * 0.01 / double(1u << (code / 2)) / ((code & 1) ? 1.25 : 1.0);
  const double whole = std::floor(l);
  return uint16_t(uint32_t(whole) * 32u + uint32_t((l - whole) * 32.0));
}

uint16_t BlackLevel1002(uint32_t v, bool deep) { return uint16_t(deep ? v : v * 16); }

Window1002 WindowOf1002(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom, uint8_t index, bool shifted) {
  if (left == 0 && top == 0 && right == 0 && bottom == 0) {
    right = index != 0 ? kWidth1002 / 2 : kWidth1002;
    bottom = index != 0 ? kHeight1002 / 2 : kHeight1002;
  }
  Window1002 w;
  w.width = right - left;
  w.frame_lines = uint16_t(bottom - top + 40);
  const uint32_t shift = shifted ? 1 : 0;
  if (index == 0) {
    w.x_start = uint16_t(left + shift);
    w.x_end = uint16_t(right - 1 + shift);
    w.y_start = uint16_t(top);
    w.y_end = uint16_t(bottom - 1);
    w.mode = 0;
  } else {
    w.x_start = uint16_t(2 * left + shift);
    w.x_end = uint16_t(2 * right + 1 + shift);
    w.y_start = uint16_t(2 * top);
    w.y_end = uint16_t(2 * bottom + 1);
    w.mode = 2;
  }
  return w;
}

HwList WindowList1002(const Window1002& w) {
  HwList rows = cmos_a::CmosRows();
  rows.Sensor(0x3004, w.x_start).Sensor(0x3008, w.x_end).Sensor(0x3002, w.y_start).Sensor(0x3006, w.y_end);
  rows.Sensor(0x300A, w.frame_lines).Sensor(0x3032, w.mode);
  return rows;
}

}  // namespace ostrel::models::cmos_b
