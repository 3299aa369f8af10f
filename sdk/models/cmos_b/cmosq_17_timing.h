// Row 17's clocking: two clock sets (the normal one chosen by speed, depth, resolution
// and region width; a slow one for exposures above 89 s), the line length that goes
// with them, the stream start hook and the switch between the sets.
#pragma once

#include <array>
#include <cstdint>

#include "models/cmos_b/cmosq_exposure.h"  // the long-set threshold and the stretched line
#include "models/cmos_b/cmosq_window_steps.h"

namespace ostrel::models::cmos_b {

// PLL multiplier a (0x3030), system divider b (0x302C), pixel divider f (0x302A); the
// pre-divider (0x302E) is always 2.
struct CmosQ17Clock {
  uint16_t a = 0;
  uint16_t b = 0;
  uint16_t f = 0;
  friend bool operator==(const CmosQ17Clock&, const CmosQ17Clock&) = default;
};

inline constexpr CmosQ17Clock kCmosQ17LongClock{.a = 32, .b = 6, .f = 12};
inline constexpr uint16_t kCmosQ17NormalA = 40;
inline constexpr uint16_t kCmosQ17NormalB = 2;
inline constexpr uint16_t kCmosQ17DeepF = 16;  // every speed while the output is deep

// Full-size region widths that select the line-length columns: up to 1024, 1100, 1150,
// 1200, above.
inline constexpr std::array<uint32_t, 4> kCmosQ17WidthLimits{1024, 1100, 1150, 1200};

// One speed level of the normal set.
struct CmosQ17SpeedRow {
  uint16_t f_shallow = 0;                      // f of 8-bit output
  std::array<uint16_t, 5> full_deep{};         // full size, by width column
  std::array<uint16_t, 5> full_shallow{};
  uint16_t binned_f_shallow = 0;               // the half-size readout
  uint16_t binned_deep = 0;
  uint16_t binned_shallow = 0;
};

inline constexpr std::array<CmosQ17SpeedRow, 5> kCmosQ17Speeds{{
    {.f_shallow = 8, .full_deep = {2230, 2400, 2500, 2600, 2700}, .full_shallow = {1830, 2000, 2100, 2200, 2300},
     .binned_f_shallow = 8, .binned_deep = 2700, .binned_shallow = 2500},
    {.f_shallow = 8, .full_deep = {2030, 2200, 2300, 2400, 2500}, .full_shallow = {1630, 1800, 1900, 2000, 2100},
     .binned_f_shallow = 8, .binned_deep = 2600, .binned_shallow = 2400},
    {.f_shallow = 8, .full_deep = {1830, 2000, 2100, 2200, 2300}, .full_shallow = {1430, 1600, 1700, 1800, 1900},
     .binned_f_shallow = 8, .binned_deep = 2500, .binned_shallow = 2300},
    {.f_shallow = 6, .full_deep = {2230, 2400, 2500, 2550, 2600}, .full_shallow = {2230, 2400, 2500, 2550, 2600},
     .binned_f_shallow = 5, .binned_deep = 2400, .binned_shallow = 2400},
    {.f_shallow = 6, .full_deep = {1830, 2000, 2100, 2150, 2200}, .full_shallow = {1830, 2000, 2100, 2150, 2200},
     .binned_f_shallow = 5, .binned_deep = 2300, .binned_shallow = 2300},
}};

struct CmosQ17TimingChoice {
  CmosQ17Clock clock;
  uint32_t line = 0;
};

// G: the exposure in microseconds that 65,535 rows of `line` last at `clock`; 0 when it
// does not fit 32 bits.
uint32_t CmosQ17RowsTime(const CmosQ17Clock& clock, uint32_t line);

// The clock set and line length for `speed` (levels above 4 take level 4's row), the
// state's resolution index, depth and region width, stretched to 0xFFFE when 65,535
// rows would not hold `exposure_us` (the current real exposure time).
CmosQ17TimingChoice CmosQ17Timing(const CmosQState& state, uint16_t speed, bool long_set, uint32_t exposure_us);

// ApplySensorTiming: one list of 0x3030 = a, 0x302E = 2, 0x302C = b, 0x302A = f,
// 0x300C = L; it leaves L as both the base and the written line length.
CmosQWindow ApplySensorTiming(const CmosQState& state, uint16_t speed, bool long_set, uint32_t exposure_us);

// StartSensor: stream on, 300 ms, then the bare request 0x22 (value 0, index 0). A
// failed stream-on ends it at once; so does a failed request, which fails the start.
CmosWrites CmosQ17StartSensor();

// The switch between the clock sets when the exposure crosses 89 s: stream off, 15 ms,
// ApplySensorTiming for the new set, 20 ms, stream on; it leaves the new long flag.
CmosQWindow CmosQ17LongExposureSwitch(const CmosQState& state, bool long_set, uint32_t exposure_us);

}  // namespace ostrel::models::cmos_b
