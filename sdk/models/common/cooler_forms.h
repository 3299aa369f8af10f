// Fan levels, the fan stop that switches the cooler off first, the primed temperature
// read and the camera-side denoise burst of the cooled boards on the second cooler
// register generation (0x4000-0x4E00) that CM2906 and CM2908 share.
#pragma once

#include <cstdint>

#include "base/sensor/register_port.h"
#include "models/frame/hw_list.h"
#include "win/hresult.h"

namespace ostrel::models::group3 {

// The fan-speed register value of a level: 1 450, 2 300, 4 0, 3 and above 4 150.
uint16_t FanLevelValue(int32_t level);

// Host pauses around the cooler switch-off of a fan stop, in ms.
struct FanStopPauses {
  uint32_t before_off = 0;  // before the flag is cleared and 0x4200 = 0
  uint32_t after_off = 0;   // after 0x4200 = 0
};

// 20 ms, then a running fan kept on (0x4900 = 0) with its level in 0x4C00. Level 0 stops
// the cooler first (flag cleared, 0x4200 = 0, with `pauses`) and then the fan and power
// stage (0x4A00, 0x4500), each after 20 ms. The first failed write is answered.
HRESULT SetFanLevel(RegisterPort& port, bool& cooler_on, int32_t level, const FanStopPauses& pauses);

// The board temperature in tenths from 0x4000, primed by two zero writes while the
// cooler is off; a refused write or read, or a value at or below -2730.0, answers E_FAIL.
HRESULT ReadTemperaturePrimed(RegisterPort& port, bool cooler_on, int16_t* temperature);

// The 29-triple denoise burst of a strength: range weights, spatial weights, centre.
HwList DenoiseList(uint8_t strength);

}  // namespace ostrel::models::group3
