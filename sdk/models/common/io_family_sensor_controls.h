// Conversion gain, black level and temperature of the I/O family as data and
// arithmetic: which form each member uses, the register writes of a black level,
// and the five temperature decodes. The driver sends what these answer.
#pragma once

#include <cstdint>

#include "base/sensor/sensor_temperature.h"
#include "models/frame/hw_list.h"

namespace ostrel {

enum class CgForm : uint8_t {
  kNone,
  kSensorBit,       // S 0x3030 = on
  kSensorBitRegain, // S 0x3030 = on, then the gain again
  kFpga0C00,        // W 0x0C00 = setting (HDR passed on), then the gain again
  kPort1007,        // W 0x1007 = 0x1001 / 0x1000
  kPort1002,        // W 0x1002 = 0x0911 / 0x0901
};

enum class BlackForm : uint8_t { kNone, kSensor30E2, kSensor30DCShift4, kSensor30DCShift2, kPort1002, kPort1007, kGainPort, kGainSensor };

// The on-chip reading behind port 0x1007 (set-up words 0x8831, 0x8830; value at
// 0x128A/0x128B), which later drivers on the same sensor bridge read too.
inline constexpr SensorTemperatureTable kOnChipTemperature1007 = {0x1007, 0x8831, 0x1007, 0x8830, 0x128A, 0x128B};
// The reading behind page 2 address 0x1D (pulsed 1, 0; value at 0x111E/0x111F).
inline constexpr SensorTemperatureTable kOnChipTemperature1002 = {0x1002, 0x1D01, 0x1002, 0x1D00, 0x111E, 0x111F};

enum class TempForm : uint8_t { kNone, kBoard, kOnChip1007, kOnChip1002, kPortOneStep, kPortTwoSteps, kCooled };

struct SensorControlForms {
  CgForm cg;
  BlackForm black;
  TempForm temperature;
  bool low_noise;  // the start-up re-run of D2 and D20
};

// The forms of member d (1 .. 21).
const SensorControlForms& SensorControlsOf(int d);

// The register writes of black level `b`; `bulk` tells whether they go as one bulk
// block (else one write each, the last one's result answered). `gain` is the gain
// last pushed, in percent (the gain-scaled forms; their product is taken in 32 bits
// so a large one limits instead of wrapping to a small code).
struct BlackLevelWrites {
  HwList list;
  bool bulk = false;
};
BlackLevelWrites BlackLevelList(BlackForm form, uint16_t b, bool high_depth, uint16_t gain);

// Tenths of a degree of each encoding. The board form takes the two bytes and the
// calibration offset (degrees) and saturates to the 16-bit range.
int16_t BoardTemperature(uint16_t high, uint16_t low, int16_t offset);
int16_t PortOneStepTemperature(uint16_t raw);
int16_t PortTwoStepsTemperature(uint16_t raw);

}  // namespace ostrel
