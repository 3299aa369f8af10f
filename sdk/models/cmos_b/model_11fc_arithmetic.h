// The arithmetic of the 1280 x 960 cameras with the line-count exposure sensor (11FC and
// 1207 on the CCmos base): 16-bit register addresses and 8-bit values, a 48 MHz clock, the
// exposure as a 12-bit line count at 0x3E01-0x3E02, line length at 0x320C-0x320D, frame
// length at 0x320E-0x320F, gain at 0x3E08-0x3E09. Free functions answering register lists
// (HwList rows for the CMOS write request).
//
// Rules kept: a line length of 0 (no speed set yet) gives 6 lines in a 1000-line frame; a
// gain below 100 % counts as 100 %.
//
// Threads: pure functions.
#pragma once

#include <cstdint>

#include "models/frame/hw_list.h"

namespace ostrel::models::cmos_b {

inline constexpr uint32_t kClockPerUs11FC = 48;
inline constexpr uint16_t kMinLines11FC = 6;
inline constexpr uint16_t kMinFrame11FC = 1000;
inline constexpr uint16_t kMaxLines11FC = 4095;  // the exposure registers carry 12 bits
inline constexpr uint16_t kStartEndReg11FC = 0x3228;  // written 0 as a start's last step

// The line length of speed `level`; levels past the table take the last column's.
enum class Speeds11FC : uint8_t {
  k11FC,  // 6000, 4200, 3000; others 6000
  k1238,  // 6000, 3000, 1900; others 1900
};
uint16_t LineLengthOf11FC(Speeds11FC table, uint16_t level);

// The exposure `time_us` at base line length `line`: the lines (halved until they fit 12
// bits, the line length doubled each time) and the frame length.
struct Expo11FC {
  uint16_t lines = 0;
  uint16_t line = 0;   // the line length the exposure needs
  uint16_t frame = 0;
  friend bool operator==(const Expo11FC&, const Expo11FC&) = default;
};
Expo11FC ExpoOf11FC(uint32_t time_us, uint32_t line);

// 0x320C, 0x320D.
HwList LineLengthList11FC(uint16_t line);
// 0x3E01, 0x3E02, 0x320E, 0x320F.
HwList ExpoList11FC(const Expo11FC& e);
// The gain code (16 = unity) and its rows 0x3E08, 0x3E09.
uint16_t GainCode11FC(uint16_t percent);
HwList GainList11FC(uint16_t percent);
// The window of `width` x `height`: 0x3208-0x320B, then the offsets 0x3210-0x3213 =
// 0, `offset`, 0, `offset` (3 on the cameras that read the sensor directly).
HwList WindowList11FC(uint32_t width, uint32_t height, uint8_t offset = 3);

}  // namespace ostrel::models::cmos_b
