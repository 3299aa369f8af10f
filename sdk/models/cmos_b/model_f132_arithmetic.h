// The arithmetic of the 1280 x 960 cameras with the 0x2402 sensor and a table-driven start
// (F132, 6122): line lengths and clock dividers by speed level and resolution, exposure in
// rounded lines, the gain factor codes in 1/32 steps and the readout window of each
// resolution (1280 x 960 and the 2 x 2 mode, 640 x 480), as free functions answering
// register lists (HwList rows for the CMOS write request). The run-state words and the
// coarse gain words are the 0x2402 sensor's (model_1002_arithmetic.h).
//
// Rules kept: a line length of 0 and a quotient past 32 bits give 0 lines; a gain below
// 100 % counts as 100 %.
//
// Threads: pure functions.
#pragma once

#include <cstdint>

#include "models/frame/hw_list.h"

namespace ostrel::models::cmos_b {

// The speed table of each camera.
enum class SpeedsF132 : uint8_t {
  kF132,  // 48 clocks per us, divider 5, line lengths by level 0-5 and resolution
  k6122,  // divider 8 (32 clocks per us) at levels 0-2, 6 (40) at 3-4
};

struct SpeedF132 {
  uint16_t divider = 0;  // 0x302A
  uint16_t line = 0;     // 0x300C; 0: the line length stays as it is
  uint16_t clock = 0;    // sensor clocks per microsecond
  friend bool operator==(const SpeedF132&, const SpeedF132&) = default;
};
SpeedF132 SpeedOfF132(SpeedsF132 table, uint8_t index, uint16_t level);

// (t x clock + line / 2) / line; 0 at line length 0 or past 32 bits; taken as 16 bits.
uint16_t LinesOfF132(uint32_t time_us, uint32_t clock, uint32_t line);

// The gain factor x as trunc(x) x 32 + trunc(frac(x) x 32), 16 bits.
uint16_t GainFactorCodeF132(double x);
// 0x3056, 0x305C, 0x305A (x 1.2), 0x3058 (x 1.3) of gain `percent`, floored to 100 %.
HwList GainListF132(uint16_t percent);

// The readout window of resolution `index` of `width` x `height`: 0x3004, 0x3008, 0x3002,
// 0x3006, 0x300A, 0x3032, then streaming 0x301A = 0x10DC.
HwList ReadoutWindowF132(uint8_t index, uint32_t width, uint32_t height);

// The speed lists: F132 stops, writes 0x300C and streams again; 6122 re-clocks.
HwList SpeedListF132(SpeedsF132 table, const SpeedF132& s);

}  // namespace ostrel::models::cmos_b
