// The two PWM output lines of the CSonyCcd camera with the plain I/O interface (row
// CcdB13), reached through the I/O control operation: per line a frequency in Hz and a
// duty ratio in parts per thousand, kept as set and programmed into 32-bit registers
// 0x2A01 + line (period in 10 ns ticks) and 0x2B01 + line (high time in the same ticks).
#pragma once

#include <array>
#include <cstdint>

#include "base/usb/cusb.h"
#include "models/common/ccd_writes.h"

namespace ostrel::models::ccd {

// The I/O control types of the lines: odd types read into `out`, even ones set.
enum class PwmControl : uint32_t {
  kFrequencyGet = 25,
  kFrequencySet = 26,
  kDutyGet = 27,
  kDutySet = 28,
};

struct PwmLine {
  int32_t frequency = 2;  // Hz, as last set
  int32_t duty = 500;     // high share of the period in parts per thousand, as last set
  friend bool operator==(const PwmLine&, const PwmLine&) = default;
};

inline constexpr uint32_t kPwmLineCount = 2;
using PwmLines = std::array<PwmLine, kPwmLineCount>;

// What a line is programmed with: the frequency held to 1..100000 Hz (below 1 Hz as
// 1 Hz) and the duty ratio to 0..1000.
struct PwmTicks {
  uint32_t period = 0;
  uint32_t high = 0;
  friend bool operator==(const PwmTicks&, const PwmTicks&) = default;
};
PwmTicks PwmTicksOf(const PwmLine& line);

// Period, then high time, of line 0 or 1.
CcdWrites PwmLineWrites(uint32_t line, const PwmLine& settings);

// The I/O control operation of the lines. An unknown type answers E_NOTIMPL and a line
// of 2 or more E_INVALIDARG, both changing nothing; a get without `out` E_POINTER. A
// set keeps the value as given, then programs the line: the first failing write is the
// answer, the kept value stays.
HRESULT PwmIoControl(CUsb& usb, PwmLines& lines, uint32_t line, uint32_t type, int32_t value, int32_t* out);

}  // namespace ostrel::models::ccd
