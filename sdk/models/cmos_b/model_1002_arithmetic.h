// The arithmetic of the 1.2 MP cameras with the 0x2402 sensor (1002, 1004, 1003, B133,
// B134, B135 with trigger; B121, B124, B123, B122 without): the sensor's clock dividers
// and line length, exposure in lines, gain codes, black level and the window registers,
// as free functions answering register lists (HwList, sensor rows by the CMOS write
// request). The driver only sends what these answer.
//
// Two clockings: the first group (1002, 1004, 1003) a 42 MHz pixel clock (21 MHz for deep
// samples, table A, exposure in truncated lines); the second group (B1xx) 30 to 48 MHz by
// speed level (15 MHz deep, table B, exposure in rounded lines). Speed levels above 4 take
// level 4's values. Rules kept: a line length of 0 gives 0 lines (no division by it);
// a gain below 100 % counts as 100 %.
//
// Threads: pure functions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "models/frame/hw_list.h"

namespace ostrel::models::cmos_b {

inline constexpr uint16_t kChipId1002 = 0x2402;
inline constexpr uint16_t kChipReg1002 = 0x3000;
inline constexpr uint16_t kLongLine1002 = 0xFFFE;  // the line length of long exposures
inline constexpr uint32_t kWidth1002 = 1280;
inline constexpr uint32_t kHeight1002 = 960;

// The sensor's run states in register 0x301A.
inline constexpr uint16_t kRunReg1002 = 0x301A;
inline constexpr uint16_t kReset1002 = 0x0001;
inline constexpr uint16_t kStopped1002 = 0x10D8;
inline constexpr uint16_t kStreaming1002 = 0x10DE;

// The sensor's sequencer programme: its words go one after another into 0x3086 after
// 0x3088 = 0x8000. The first five are the sensor's own; the 271 after them are
// placeholders of 0.
inline constexpr size_t kSequencerWords1002 = 276;
constexpr std::array<uint16_t, kSequencerWords1002> SequencerProgramme1002() {
  std::array<uint16_t, kSequencerWords1002> words{0x0025, 0x5050, 0x2D26, 0x0828, 0x0D17};
  return words;
}

enum class Clocking1002 : uint8_t {
  kTableA,       // first group: M 42, truncated lines, K 42 (21 deep)
  kTableB,       // second group: M 40, rounded lines, K by speed (15 deep)
  kTableB8Bit,   // B122: table B's 8-bit half and K whatever the pixel format
};

// What the clocking and exposure depend on besides the exposure time.
struct Timing1002 {
  Clocking1002 clocking = Clocking1002::kTableA;
  uint8_t index = 0;       // 0: 1280 x 960, 1: 640 x 480
  uint16_t speed = 0;      // 0-4; above 4 counts as 4
  uint32_t width = 0;      // the window width at full resolution
  bool deep = false;       // more than 8 bits per sample
};

// The dividers and line length of one clocking step.
struct Clock1002 {
  uint16_t m = 0;     // 0x3030 multiplier
  uint16_t b = 0;     // 0x302C divider
  uint16_t h = 0;     // 0x302A divider
  uint16_t line = 0;  // 0x300C line length
};

// The dividers and table line length (long: the long-exposure form), before the
// exposure's fit check.
Clock1002 ClockOf1002(const Timing1002& t, bool long_mode);
// The longest exposure (us) that 65535 lines allow at `c`; 0 when it passes 32 bits.
uint32_t LongestExposure1002(const Clock1002& c);
// The whole step: the table's clock, its line length 0xFFFE when `wanted_us` does not fit
// into 65535 lines, and the list 0x3030, 0x302E, 0x302C, 0x302A, 0x300C.
Clock1002 ClockFor1002(const Timing1002& t, bool long_mode, uint32_t wanted_us);
HwList ClockList1002(const Clock1002& c);

// The exposure `time_us` at line length `line` (the field L): the coarse lines for
// 0x3012 and the line length the sensor must then run at (L, or 0xFFFE after an overflow).
struct Lines1002 {
  uint16_t lines = 0;
  uint32_t line_to_apply = 0;
  friend bool operator==(const Lines1002&, const Lines1002&) = default;
};
Lines1002 LinesOf1002(const Timing1002& t, bool long_mode, uint32_t time_us, uint32_t line);

// Gain: the coarse code 0-7 (the floor: below 100 % counts as 100 %), the words of
// 0x30B0 and 0x3EE4 from what they read, and the fine gain 0x305E (32 = unity).
uint8_t GainToCoarseCode(uint16_t percent);
uint16_t CoarseWord30B0(uint16_t read, uint8_t code);
uint16_t CoarseWord3EE4(uint16_t read, uint8_t code);
uint16_t FineGain305E(uint16_t percent, uint8_t code);

// Black level `v` in units of the current depth as 0x301E (12-bit units).
uint16_t BlackLevel1002(uint32_t v, bool deep);

// The window registers of a region at resolution `index` (all zero: the whole
// resolution); `shifted` moves the columns by one (camera 1003).
struct Window1002 {
  uint16_t x_start = 0, x_end = 0, y_start = 0, y_end = 0;
  uint16_t frame_lines = 0;  // 0x300A: height + 40
  uint16_t mode = 0;         // 0x3032: 0 full, 2 the 2 x 2 mode
  uint32_t width = 0;        // the stored window width (right - left)
  friend bool operator==(const Window1002&, const Window1002&) = default;
};
Window1002 WindowOf1002(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom, uint8_t index, bool shifted);
// 0x3004, 0x3008, 0x3002, 0x3006, 0x300A, 0x3032.
HwList WindowList1002(const Window1002& w);

}  // namespace ostrel::models::cmos_b
