// Cooler switch and fan stop of the group-3 boards on the second register generation
// (0x4000-0x4E00), whose firmware needs host pauses between the cooler's start-up
// writes. Other groups' models borrow these bodies.
//
// The cooler-on flag is set only once the enable write (0x4200 = 1) went through; any
// switch and a stopped fan clear it first. Each body returns its first failed write.
#pragma once

#include <cstdint>

#include "base/sensor/register_port.h"
#include "win/hresult.h"

namespace ostrel::models::group3 {

// Host pauses of a board's cooler writes, in ms (0: none).
struct TecPauses {
  uint32_t after_fan = 0;    // after 0x4900 = 0
  uint32_t after_stage = 0;  // after 0x4400 = 0
  uint32_t before_off = 0;   // between 0x4200 = 0 and the power stage off (0x4500 = 0)
};
// The 10 ms board: every start-up write and the switch-off paced by 10 ms.
inline constexpr TecPauses kTecPauses10{.after_fan = 10, .after_stage = 10, .before_off = 10};

// Off: 0x4200 = 0, pause, 0x4500 = 0. On: 0x4200 = 0, then 0x4900 = 0, 0x4400 = 0,
// 0x4800 = 0x30 with their pauses, then 0x4200 = 1.
HRESULT SetTecPaused(RegisterPort& port, bool& cooler_on, bool on, const TecPauses& pauses);

// A non-zero speed keeps the fan running (0x4900 = 0). Speed 0 stops cooler and fan:
// 0x4200 = 0, 0x4A00 = 0, pause, 0x4500 = 0.
HRESULT SetFanPaused(RegisterPort& port, bool& cooler_on, int32_t speed, const TecPauses& pauses);

}  // namespace ostrel::models::group3
