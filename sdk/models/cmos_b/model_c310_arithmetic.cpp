#include "models/cmos_b/model_c310_arithmetic.h"

#include <algorithm>
#include <iterator>
#include <span>

#include "models/common/cmos_fpga_map.h"

namespace ostrel::models::cmos_b {

namespace {

constexpr uint32_t kClocksPerUsC310[3] = {80, 90, 98};
constexpr uint16_t kMultiplierC310[3] = {120, 135, 147};

// {first gain of the step, code}: the codes climb with the gain; below the first row 6.
struct GainStepC310 {
  uint16_t from;
  uint16_t code;
};
constexpr GainStepC310 kGainStepsC310[] = {
    {104, 7},  {108, 8},  {113, 9},  {118, 10}, {123, 11}, {130, 12}, {137, 13},
    {144, 14}, {153, 15}, {162, 16}, {173, 18}, {186, 20}, {200, 22}, {217, 24},
    {236, 26}, {260, 28}, {289, 30},
};
// B310's steps beyond 288 %.
constexpr GainStepC310 kGainStepsB310[] = {
    {325, 32}, {371, 36}, {434, 40}, {520, 44}, {650, 48}, {867, 56},
};

uint16_t CodeOfStepsC310(std::span<const GainStepC310> steps, uint16_t percent, uint16_t below) {
  uint16_t code = below;
  for (const GainStepC310& s : steps) {
    if (percent < s.from) break;
    code = s.code;
  }
  return code;
}

// Stretches the line length until the count fits 16 bits.
ShutterC310 FitShutterC310(uint64_t n, uint32_t line) {
  while (n > 0xFFFF) {
    n /= 2;
    line *= 2;
  }
  return {uint16_t(n), line};
}

struct WindowRowC310 {
  uint16_t increment, first_col, last_col, first_row, last_row, frame;
};

// B310's clock and start-up table after the 100 ms of power-up.
constexpr WordC310 kStartB310[] = {
    {0x301A, 0x10D8}, {0x302A, 0x000A}, {0x302E, 0x0006}, {0x3030, 0x0064}, {0x302C, 0x0001},
    {0, 10},          {0x301A, 0x10DE}, {0x301A, 0x00D8}, {0, 100},          {0x30B0, 0x0000},
    {0x3064, 0x1902}, {0x31AC, 0x0C0C}, {0x3082, 0x0009}, {0x30BA, 0x06EC}, {0x3064, 0x1802},
    {0x31AE, 0x0301}, {0x301A, 0x10D8}, {0x305E, 0x00A0}, {0, 100},
};
static_assert(std::size(kStartB310) == 19);

}  // namespace

uint32_t ClocksPerUsC310(uint16_t level) { return kClocksPerUsC310[std::min<uint16_t>(level, 2)]; }
uint16_t ClockMultiplierC310(uint16_t level) { return kMultiplierC310[std::min<uint16_t>(level, 2)]; }

ShutterC310 ShutterOfC310(uint32_t time_us, uint16_t level, uint32_t line) {
  if (line == 0) return {0, 0};
  uint64_t n = (uint64_t(time_us) * ClocksPerUsC310(level) + line / 2) / line;
  if (n > 0xFFFFFFFFu) n = 0;
  return FitShutterC310(n, line);
}

ShutterC310 ShutterOfB310(uint32_t time_us, uint32_t line) {
  if (line == 0) return {0, 0};
  // 64 bits: 32 would wrap past 214 s and expose far too short.
  return FitShutterC310(uint64_t(time_us) * 20u / line, line);
}

HwList ShutterListC310(const ShutterC310& s, uint32_t written, bool halved) {
  HwList list = cmos_a::CmosRows();
  if (s.line != 0 && s.line != written) list.Sensor(kLineRegC310, halved ? s.line / 2 : s.line);
  list.Sensor(kExposureRegC310, s.lines);
  return list;
}

uint16_t GainCodeC310(uint16_t percent, bool extended) {
  const uint16_t code = CodeOfStepsC310(kGainStepsC310, percent, 6);
  return extended ? CodeOfStepsC310(kGainStepsB310, percent, code) : code;
}

uint16_t LineRegisterC310(KindC310 kind, bool usb3, uint8_t index) {
  if (usb3) return 1150;
  if (kind == KindC310::k3312) return index == 1 ? 1500 : 3000;
  if (index == 0) return 3000;
  return index == 1 ? 1500 : 2500;
}

uint16_t SpeedLineB310(uint16_t level, uint8_t index) {
  uint16_t v = 1200;
  if (level == 1) v = index == 0 ? 1000 : 900;
  if (level >= 2) v = index == 0 ? 800 : 750;
  return uint16_t(v * 2);
}

HwList WindowListC310(KindC310 kind, bool usb3, uint8_t index, uint32_t width, uint32_t height) {
  WindowRowC310 w{1, 0, uint16_t(width), 0, uint16_t(height), uint16_t(height + 160)};
  if (kind == KindC310::k3312) {
    if (index == 0) w = {1, 134, 2053, 6, uint16_t(usb3 ? 1085 : 1089), 1200};
    if (index == 1) w = {1, 134, 1413, 6, 729, 800};
  } else {
    if (index == 0) w = {1, 134, 2181, 6, 1539, 1560};
    if (index == 1) w = {3, 134, 2179, 6, 1543, 800};
  }
  HwList list = cmos_a::CmosRows();
  list.Sensor(0x30A2, w.increment).Sensor(0x30A6, w.increment);
  list.Sensor(0x3004, w.first_col).Sensor(0x3008, w.last_col);
  list.Sensor(0x3002, w.first_row).Sensor(0x3006, w.last_row);
  list.Sensor(0x300A, w.frame).Sensor(0x3040, 0).Sensor(kRunRegC310, kWindowDoneC310);
  return list;
}

HwList WindowListB310(uint8_t index) {
  WindowRowC310 w{1, 0, 0, 0, 0, 160};
  uint16_t mode = 0;
  if (index == 0) w = {1, 134, 2181, 4, 1539, 1630};
  if (index == 1) {
    w = {3, 134, 2179, 4, 1537, 830};
    mode = 0x3000;
  }
  HwList list = cmos_a::CmosRows();
  list.Sensor(0x30A2, w.increment).Sensor(0x30A6, w.increment);
  list.Sensor(0x3004, w.first_col).Sensor(0x3008, w.last_col);
  list.Sensor(0x3002, w.first_row).Sensor(0x3006, w.last_row);
  list.Sensor(0x300A, w.frame).Sensor(0x3040, mode).Sensor(kRunRegC310, kAfterClockC310);
  return list;
}

HwList WordRowsC310(std::span<const WordC310> words) {
  HwList list = cmos_a::CmosRows();
  for (const WordC310& w : words) {
    if (w.reg == 0) {
      list.Wait(w.value);
    } else {
      list.Sensor(w.reg, w.value);
    }
  }
  return list;
}

HwList StartListB310() {
  HwList list = cmos_a::CmosRows();
  list.Sensor(0x3021, 1).Wait(100);
  return list.Append(WordRowsC310(kStartB310).triples());
}

bool ReadsRowsMore3312(uint32_t width, bool usb3) { return width == 1280 || (width == 1920 && !usb3); }

}  // namespace ostrel::models::cmos_b
