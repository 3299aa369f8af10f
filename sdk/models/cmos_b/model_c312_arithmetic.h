// The arithmetic of the 3.1 MP cameras on the CSonyCmos base: C312 (also D312), 3314
// (4314) and F312 (a third, 3 x 3 readout). The sensor has 8-bit registers behind the
// FPGA's short-address window; it counts exposure as a frame length (17 bits, 0x09-0x0B)
// and a shutter start (0x0C-0x0D) in lines of the line length at 0x07-0x08. Free
// functions answering register lists (HwList: sensor rows are short-address writes, FPGA
// rows the sensor-mode register 0x2000).
//
// Rules kept: a gain below 100 % counts as 100 % (the step would be negative and index
// before the table); a gain past 407 % holds the top code 0xFFBF (the 16-bit code would
// wrap and the gain fall); a line count past 17 bits runs at the longest line length, 4095.
//
// Threads: pure functions.
#pragma once

#include <cstdint>

#include "models/frame/hw_list.h"

namespace ostrel::models::cmos_b {

enum class KindC312 : uint8_t {
  kC312,  // C312, D312
  k3314,  // 3314, 4314: the readout-mode step differs
  kF312,  // its own clock constants and a 3 x 3 readout
};

inline constexpr uint16_t kModeRegC312 = 0x2000;     // FPGA: readout mode select
inline constexpr uint32_t kLevel0LineC312 = 3732;    // the level-0 line length
inline constexpr uint32_t kLongestLineC312 = 4095;
inline constexpr uint32_t kShortestFrameC312 = 1608;

// The frame length, shutter start and line length of one exposure.
struct ExposureC312 {
  uint32_t lines = 0;
  uint32_t line = 0;   // the line length it runs at
  uint32_t frame = 0;  // 0x09-0x0B
  uint32_t start = 0;  // 0x0C-0x0D
  friend bool operator==(const ExposureC312&, const ExposureC312&) = default;
};
ExposureC312 ExposureOfC312(KindC312 kind, bool usb3, uint8_t index, uint32_t time_us, uint32_t line);
// 0x07, 0x08 when the line length differs from `written`; then 0x09-0x0D.
HwList ExposureListC312(const ExposureC312& e, uint32_t written);

// The 16-bit gain code of a gain in percent (unity 100 -> 299, 407 % and up 0xFFBF) and
// its three registers.
uint16_t GainCodeC312(uint16_t percent);
HwList GainListC312(uint16_t percent);

// The line length of a speed level and its two registers.
uint32_t SpeedLineC312(KindC312 kind, uint16_t level);
HwList LineListC312(uint32_t line);

// The readout mode of a resolution index: FPGA 0x2000, a 10 ms wait, 0x02, 0x04.
HwList ReadoutModeListC312(KindC312 kind, bool usb3, uint8_t index);

// A still's exposure from index `from` to `to`: E x (from + 1)^2 / (to + 1)^2 in 32 bits.
uint32_t StillExposureC312(uint32_t e, uint8_t from, uint8_t to);

}  // namespace ostrel::models::cmos_b
