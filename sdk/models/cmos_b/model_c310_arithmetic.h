// The arithmetic of the 3.1 MP cameras with the 16-bit-register sensor on the CCmos base:
// C310 (also D310), 3310 (4310), the 1920 x 1080 crop 3312 (4312) and the older B310.
// The sensor owns the frame timing: exposure in lines at 0x3012, line length 0x300C,
// frame length 0x300A; 0x301A is rewritten around every clock change and after every
// window. Free functions answering register lists (HwList, sensor rows by the CMOS write
// request); the driver only sends what these answer.
//
// Rules kept: a line length of 0 gives 0 lines (no division by it); a line count past
// 16 bits stretches the line length by powers of two instead of clipping the count; a
// gain below the table's first step writes the unity code.
//
// Threads: pure functions.
#pragma once

#include <cstdint>
#include <span>

#include "models/frame/hw_list.h"

namespace ostrel::models::cmos_b {

enum class KindC310 : uint8_t {
  kC310,  // C310, D310, 3310, 4310: 2048 x 1534 and 1024 x 770
  k3312,  // 3312, 4312: 1920 x 1080 and 1280 x 720
  kB310,  // the full window and the 2 x 2-skipped one
};

inline constexpr uint16_t kRunRegC310 = 0x301A;
inline constexpr uint16_t kExposureRegC310 = 0x3012;
inline constexpr uint16_t kLineRegC310 = 0x300C;
inline constexpr uint16_t kGainRegC310 = 0x3060;
inline constexpr uint16_t kClockRegC310 = 0x3030;
inline constexpr uint16_t kBeforeClockC310 = 0x10D8;
inline constexpr uint16_t kAfterClockC310 = 0x10DC;
inline constexpr uint16_t kWindowDoneC310 = 0x10DE;
inline constexpr uint16_t kStoppedC310 = 0x10C8;

// Pixel clocks per microsecond and the 0x3030 multiplier of speed levels 0, 1, 2 (and up).
uint32_t ClocksPerUsC310(uint16_t level);
uint16_t ClockMultiplierC310(uint16_t level);

// An exposure in lines and the (local) line length it runs at, in pixel-clock periods.
struct ShutterC310 {
  uint16_t lines = 0;
  uint32_t line = 0;
  friend bool operator==(const ShutterC310&, const ShutterC310&) = default;
};
// C310, 3310, 3312: N = (t x f + L / 2) / L rounded in 64 bits (0 past 32 bits or at
// L = 0), halved while above 0xFFFF with L doubled.
ShutterC310 ShutterOfC310(uint32_t time_us, uint16_t level, uint32_t line);
// B310: N = t x 20 / L truncated in 32 bits, the same stretching.
ShutterC310 ShutterOfB310(uint32_t time_us, uint32_t line);
// 0x300C = the line's register value when it differs from `written`, then 0x3012.
// `halved`: C310's field counts twice the register value; B310's equals it.
HwList ShutterListC310(const ShutterC310& s, uint32_t written, bool halved);

// The 0x3060 code of a gain in percent; `extended`: B310's table beyond 288 %.
uint16_t GainCodeC310(uint16_t percent, bool extended);

// The 0x300C value of SetLineLength (the field keeps twice it).
uint16_t LineRegisterC310(KindC310 kind, bool usb3, uint8_t index);
// B310's speed: the 0x300C value, also its line-length fields.
uint16_t SpeedLineB310(uint16_t level, uint8_t index);

// The window list of C310, 3310, 3312: increments, columns, rows, frame length, 0x3040
// and 0x301A = 0x10DE (no sleep; the driver waits after it).
HwList WindowListC310(KindC310 kind, bool usb3, uint8_t index, uint32_t width, uint32_t height);
// B310's start-up window (increments, window, frame length, read mode, 0x10DC).
HwList WindowListB310(uint8_t index);

// A row of a sensor table: a register of 0 is a sleep of `value` ms.
struct WordC310 {
  uint16_t reg;
  uint16_t value;
};
// The rows of a table of words, sleeps in place.
HwList WordRowsC310(std::span<const WordC310> words);
// B310's power-up: 0x3021 = 1, 100 ms, then its 19-row clock and start-up table.
HwList StartListB310();

// 3312 reads four rows more than the picture at 1280 wide, and at 1920 on USB 2 (its
// window there ends four rows lower); none at 1920 on USB 3 or at any other width.
inline constexpr uint32_t kRowsMore3312 = 4;
bool ReadsRowsMore3312(uint32_t width, bool usb3);

}  // namespace ostrel::models::cmos_b
