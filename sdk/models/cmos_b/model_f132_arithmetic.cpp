/*
 * Turns speed level, exposure time, gain and resolution into register values and ordered lists,
 * without touching the hardware. SpeedOfF132 picks the divider, line length and clock;
 * SpeedListF132 writes the first two as its table needs, and LinesOfF132 uses the last two to turn
 * microseconds into lines. Both have to work from the same level, or the line count no longer
 * matches the time asked for.
 */
#include "models/cmos_b/model_f132_arithmetic.h"

#include <algorithm>
#include <cmath>

#include "models/cmos_b/model_1002_arithmetic.h"
#include "models/common/cmos_fpga_map.h"
#include "models/frame/frame_math.h"

namespace ostrel::models::cmos_b {

namespace {
// Line lengths by level, index 0 and index 1.
constexpr uint16_t kLinesF132[6][2] = {{2600, 1930}, {2400, 1830}, {2200, 1730},
                                       {2000, 1630}, {1800, 1530}, {1600, 1480}};
constexpr uint16_t kDividerF132 = 5;
constexpr uint16_t kClockF132 = 48;

struct Speed6122Row {
  uint16_t divider;
  uint16_t line[2];
  uint16_t clock;
};
constexpr Speed6122Row kSpeeds6122[] = {
    {8, {2100, 2000}, 32}, {8, {1900, 1800}, 32}, {8, {1700, 1600}, 32},
    {6, {2100, 2000}, 40}, {6, {1900, 1800}, 40},
};
}  // namespace

// For the F132 a level past 5 counts as 5 and an index past 1 as 1, so the lookup stays inside the
// table.
SpeedF132 SpeedOfF132(SpeedsF132 table, uint8_t index, uint16_t level) {
  if (table == SpeedsF132::kF132) {
    return {kDividerF132, kLinesF132[std::min<uint16_t>(level, 5)][std::min<uint8_t>(index, 1)], kClockF132};
  }
  // Past level 4 the divider is 6 (40 clocks per us) and the line length stays; so it does
  // at an index past 1.
  if (level > 4) return {6, 0, 40};
  const Speed6122Row& r = kSpeeds6122[level];
  return {r.divider, index > 1 ? uint16_t(0) : r.line[index], r.clock};
}

// Half a line is added first, so the result is rounded: 10 ms at 48 clocks over 2600 is (480,000 +
// 1300) / 2600 = 185. The product needs 64 bits, as long times overflow 32.
uint16_t LinesOfF132(uint32_t time_us, uint32_t clock, uint32_t line) {
  if (line == 0) return 0;
  const uint64_t q = (uint64_t(time_us) * clock + line / 2) / line;
  return q > 0xFFFFFFFFull ? 0 : uint16_t(q);
}

// For example, 1.2 gives 32 + 6 = 38, the 6.4 being cut to 6.
uint16_t GainFactorCodeF132(double x) {
  const double whole = std::trunc(x);
  return uint16_t(int64_t(whole) * 32 + int64_t(std::trunc((x - whole) * 32)));
}

HwList GainListF132(uint16_t percent) {
  const double f = GainFloor(percent) * 0.01;
  HwList rows = cmos_a::CmosRows();
  rows.Sensor(0x3056, GainFactorCodeF132(f))
      .Sensor(0x305C, GainFactorCodeF132(f))
      .Sensor(0x305A, GainFactorCodeF132(f * 1.2))
      .Sensor(0x3058, GainFactorCodeF132(f * 1.3));
  return rows;
}

// With 1280 x 960, index 0 reads rows 2 to 961; with 640 x 480, index 1 spans the doubled area, up
// to column 1281 and row 963, in mode 2.
HwList ReadoutWindowF132(uint8_t index, uint32_t width, uint32_t height) {
  uint32_t x = width, y0 = 0, y1 = height, frame = height + 160, mode = 0;
  if (index == 0) {
    x = width - 1, y0 = 2, y1 = height + 1, frame = 1000;
  } else if (index == 1) {
    x = 2 * width + 1, y0 = 2, y1 = 2 * height + 3, frame = 1000, mode = 2;
  }
  HwList rows = cmos_a::CmosRows();
  rows.Sensor(0x3004, 0)
      .Sensor(0x3008, x)
      .Sensor(0x3002, y0)
      .Sensor(0x3006, y1)
      .Sensor(0x300A, frame)
      .Sensor(0x3032, mode)
      .Sensor(kRunReg1002, 0x10DC);
  return rows;
}

HwList SpeedListF132(SpeedsF132 table, const SpeedF132& s) {
  HwList rows = cmos_a::CmosRows();
  if (table == SpeedsF132::kF132) {
    rows.Sensor(0x0100, 0x0000).Sensor(0x300C, s.line).Wait(20).Sensor(0x0100, 0x0100).Wait(30);
    return rows;
  }
  rows.Sensor(kRunReg1002, kStopped1002)
      .Sensor(0x3030, 0x28)
      .Sensor(0x302E, 2)
      .Sensor(0x302C, 2)
      .Sensor(0x302A, s.divider)
      .Wait(10)
      .Sensor(0x300C, s.line)
      .Wait(10)
      .Sensor(kRunReg1002, kStreaming1002)
      .Wait(20);
  return rows;
}

}  // namespace ostrel::models::cmos_b
