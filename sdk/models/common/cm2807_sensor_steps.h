// The 0x585A sensor's start-up tables and stop list as the step interpreter sends them,
// shared by the 3840 x 2160 pair and the cooled CM2901 on the same sensor.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "models/frame/hw_list.h"
#include "models/frame/step_list.h"

namespace ostrel::models::group2 {

constexpr ListTriple Cm2807Sensor(uint16_t reg, uint16_t value) {
  return {kTargetSensor34, reg, value};
}

// Leaves standby through the two clock rows.
inline constexpr ListTriple kCm2807PreTable[] = {Cm2807Sensor(0x3014, 0x04), Cm2807Sensor(0x3015, 0x03)};

// The sensor's main table: 216 rows. Its first five and last four rows are the
// camera's; the rows between are placeholder trim writes (0x3100-0x31FF, 0x3600-0x36FF
// in steps of 2), clear of every register the driver itself writes (standby, hold,
// shutter, gain, window, black level, conversion gain). Replace them with the sensor
// maker's settings when a real camera is at hand; the simulator takes any value.
inline constexpr size_t kCm2807MainRows = 216;
constexpr std::array<ListTriple, kCm2807MainRows> Cm2807MainTableRows() {
  constexpr ListTriple head[] = {Cm2807Sensor(0x3460, 0x21), Cm2807Sensor(0x3478, 0xA1),
                                 Cm2807Sensor(0x347C, 0x01), Cm2807Sensor(0x3480, 0x01),
                                 Cm2807Sensor(0x3A52, 0x14)};
  constexpr ListTriple tail[] = {Cm2807Sensor(0x5220, 0x9B), Cm2807Sensor(0x5222, 0x91),
                                 Cm2807Sensor(0x5224, 0x87), Cm2807Sensor(0x5226, 0x82)};
  std::array<ListTriple, kCm2807MainRows> t{};
  size_t i = 0;
  for (const ListTriple& h : head) t[i++] = h;
  for (uint16_t k = 0; i < kCm2807MainRows - 4; ++k) {
    const uint16_t reg = k < 128 ? uint16_t(0x3100 + 2 * k) : uint16_t(0x3600 + 2 * (k - 128));
    t[i++] = Cm2807Sensor(reg, uint16_t((k * 37 + 11) & 0xFF));
  }
  for (const ListTriple& h : tail) t[i++] = h;
  return t;
}
inline constexpr auto kCm2807MainTable = Cm2807MainTableRows();
static_assert(kCm2807MainTable[4].reg == 0x3A52 && kCm2807MainTable[kCm2807MainRows - 1].reg == 0x5226);

// A step that ends its list when it fails.
constexpr Step Cm2807I2cOrReturn(uint16_t reg, uint16_t value) {
  return {.kind = StepKind::kSonyI2c, .reg = reg, .value = value, .fail = OnFail::kReturn};
}

// Stop: the sensor into standby and 20 ms to settle; nothing is answered but success.
inline constexpr Step kCm2807StopSteps[] = {
    {.kind = StepKind::kSonyI2c, .reg = 0x3000, .value = 0x01, .fail = OnFail::kIgnore}, step::Wait(20)};

}  // namespace ostrel::models::group2
