// Temperature of the motor focuser: from the thermistor's 12-bit converter value when
// one is fitted, else from the board sensor's register.
#pragma once

#include <cstdint>
#include <optional>

namespace ostrel::accessory {

// Tenths of a degree Celsius (truncated) from the thermistor converter value; no value
// when the converter reads 4075 or more (no usable thermistor: use the board sensor).
std::optional<int32_t> ThermistorTenths(uint32_t converter);

// Degrees Celsius from the board sensor word: two's complement in bits 15..5, steps of
// 0.125 degrees.
double BoardSensorCelsius(uint16_t word);

}  // namespace ostrel::accessory
