// Cooling and device controls of the cooled family-A cameras, shared by the cooled
// models of the later driver groups: the cooler switch, target, fan, heater, the
// temperature and cooler-value reads (primed while the cooler is off), the LED and
// tail light, and the line time. This is the second register generation (fixed
// registers 0x4000-0x4E00); the boards differ only in the choices of a row. The first
// generation is models/frame/cooling.h.
//
// `cooler_on` is the sensor part's cooler-on flag: set only once the cooler was
// switched on successfully, cleared by any cooler switch and by stopping the fan.
#pragma once

#include <cstdint>

#include "base/sensor/register_port.h"
#include "win/hresult.h"

namespace ostrel {

namespace cooler_reg {
inline constexpr uint16_t kTemperature = 0x4000;
inline constexpr uint16_t kEnable = 0x4200;
inline constexpr uint16_t kTarget = 0x4300;
inline constexpr uint16_t kPowerStage = 0x4500;
inline constexpr uint16_t kFanOff = 0x4A00;
inline constexpr uint16_t kHeaterEnable = 0x4D00;
inline constexpr uint16_t kHeaterPeriod = 0x4E00;
inline constexpr uint16_t kCoolerValue = 0x4600;
inline constexpr uint16_t kLight = 0x2000;
}  // namespace cooler_reg

// The cooler's start-up pairs, written in this order before it is enabled.
inline constexpr uint16_t kCoolerStartPairs[] = {0x4900, 0, 0x4400, 0, 0x4800, 48};

// How a board sends the three start-up writes and the priming of a reading.
enum class CoolerWrites : uint8_t {
  kSingle,  // host-played writes, stopping at the first failure
  kBulk,    // one bulk triple request
};

struct CoolerRow {
  CoolerWrites start = CoolerWrites::kSingle;
  CoolerWrites priming = CoolerWrites::kSingle;
  uint16_t heater_level4 = 0;  // the heater value of level 4
  uint16_t start_pause_ms = 0;  // host-played start-up: a pause after the first pair
};
inline constexpr CoolerRow kCoolerGroup1{};

// Switches the cooler: the first failed write is returned and leaves the cooler-on
// flag clear; the flag is set only once the enable write went through.
HRESULT SetTec(RegisterPort& port, bool& cooler_on, bool on, const CoolerRow& row = kCoolerGroup1);
// The heater: 0 off; otherwise the period value of the level (2: 250, 3: 150, 4: the
// row's, every other level 350) and the heater enabled.
HRESULT SetHeat(RegisterPort& port, int32_t level, const CoolerRow& row = kCoolerGroup1);
// Waits 20 ms for the cooler stage to settle, then writes the target.
HRESULT SetTecTarget(RegisterPort& port, int16_t target);
// A non-zero level only keeps the fan running (the level itself is the camera's);
// 0 stops the fan and with it the cooler.
HRESULT SetFan(RegisterPort& port, bool& cooler_on, int32_t level);
// Tenths of a degree from register 0x4000 (signed, 0.1 degree per count). A failed
// read or a reading of -2730.0 degrees or lower answers E_FAIL and leaves `out`.
HRESULT ReadCoolerTemperature(RegisterPort& port, bool cooler_on, int16_t* out, const CoolerRow& row = kCoolerGroup1);
// The cooler value of `reg`, or -1 when it cannot be read.
int32_t ReadCoolerValue(RegisterPort& port, bool cooler_on, uint16_t reg);
// LED and tail light: 1 on, 2 (blinking) not supported, anything else off.
HRESULT SetLight(RegisterPort& port, int32_t state);
// Line time in ns of a line period in camera clock ticks (50 MHz from FPGA version
// 1064 on, 50.3226 MHz before).
uint32_t LineTimeNs(uint32_t line_period, uint16_t fpga_version);

}  // namespace ostrel
