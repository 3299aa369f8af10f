// Cooler, fan, heater and temperature bodies of the cooled cameras' first register
// generation (the first boards of most cooled families), as one body over a row of
// registers; and the pieces both generations share (the heater levels, the priming
// of a reading, the temperature conversion, the bulk triple request). The second
// generation (fixed registers 0x4000-0x4E00) is group 1's cooler.h.
//
// The cooler flag is the sensor base's cooler-mode byte, which SetFpgaReg stores. It
// is set only once the switch-on write succeeded, cleared by any cooler switch and by
// stopping the fan; while it is clear a temperature read primes its register first.
// Every switch returns its first failed write.
#pragma once

#include <cstdint>

#include "base/sensor/register_port.h"
#include "models/frame/hw_list.h"
#include "win/hresult.h"

namespace ostrel {

// The fixed registers of the first generation.
namespace first_gen_reg {
inline constexpr uint16_t kCoolerStart = 0xA000;  // = 0x30 to start the cooler stage
inline constexpr uint16_t kStartStage = 0xD000;
inline constexpr uint16_t kFanStop = 0xE000;
inline constexpr uint16_t kCoolerStop = 0xF000;
}  // namespace first_gen_reg

struct FirstGenerationCooler {
  uint16_t tec = 0;     // cooler switch, written through SetFpgaReg
  uint16_t target = 0;  // target temperature, tenths of a degree
  uint16_t fan = 0;     // fan on
  uint16_t heater_enable = 0;
  uint16_t heater_level = 0;
  uint16_t temperature = 0;    // signed tenths of a degree
  uint16_t heater_level4 = 0;  // the heater value of level 4 (families differ)
  // Whether stopping the fan returns a failed cooler switch-off; else it goes on.
  bool fan_stop_checks_switch = false;
  // Whether switching the heater off returns its write's result; else 0.
  bool heater_off_result = false;
  // The start-stage registers and the cooler-start value, the fan-stop and cooler-stop
  // commands: boards with the same sequence on other addresses name theirs; a
  // cooler_start of 0 is a board without the start write.
  uint16_t stage = first_gen_reg::kStartStage;
  uint16_t cooler_start = first_gen_reg::kCoolerStart;
  uint16_t cooler_start_value = 0x30;
  uint16_t fan_stop = first_gen_reg::kFanStop;
  uint16_t cooler_stop = first_gen_reg::kCoolerStop;
  // The switch written plainly (flag first, no settling waits) instead of through
  // SetFpgaReg.
  bool plain_switch = false;
  // Whether a failed priming write ends a temperature read with E_FAIL; else the read
  // goes ahead.
  bool priming_fails = false;
  // The settling wait around the start stage and before the stop; 0: none.
  uint16_t settle_ms = 20;
};

HRESULT SetTec(RegisterPort& port, const FirstGenerationCooler& row, uint8_t& cooler_mode, bool on);
// Waits 20 ms for the cooler stage to settle, then writes the target.
HRESULT SetTecTarget(RegisterPort& port, const FirstGenerationCooler& row, int16_t target);
// Waits 20 ms. A non-zero speed only keeps the fan running; 0 switches the cooler off
// (clearing the flag) and stops the fan.
HRESULT SetFan(RegisterPort& port, const FirstGenerationCooler& row, uint8_t& cooler_mode,
               int32_t speed);
HRESULT SetHeat(RegisterPort& port, const FirstGenerationCooler& row, int32_t level);
// Tenths of a degree; E_FAIL (and `out` unchanged) for a failed read or a reading of
// -2730.0 degrees or lower.
HRESULT ReadCoolerTemperature(RegisterPort& port, const FirstGenerationCooler& row,
                              uint8_t cooler_mode, int16_t* out);

// ---- Shared by both generations --------------------------------------------------

// The heater value of a non-zero level: 350, 250, 150, `level4` for levels 1 to 4 and
// 350 for any other level.
uint16_t HeaterLevelValue(int32_t level, uint16_t level4);
// Level 0: the enable register off. Else the level value, then the enable register
// on; the first failure is returned.
HRESULT WriteHeater(RegisterPort& port, uint16_t enable_reg, uint16_t level_reg, int32_t level,
                    uint16_t level4);

// Priming a reading: `reg` = 0 twice, 1 ms apart, so the next read is fresh; as
// host-played pairs (stopping at a failure) or as one bulk triple request.
HRESULT PrimeByPairs(RegisterPort& port, uint16_t reg);
HRESULT PrimeByBulk(RegisterPort& port, uint16_t reg);
// Reads `reg` as signed tenths of a degree, with the failure rule above.
HRESULT ReadTenths(RegisterPort& port, uint16_t reg, int16_t* out);

// The list as one bulk triple request (0x22), split at the request's 4092 bytes.
HRESULT WriteTriples(RegisterPort& port, const HwList& list);

}  // namespace ostrel
