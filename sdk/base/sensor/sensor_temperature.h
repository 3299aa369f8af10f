// Temperature readers of the sensor families: the CMOS sensor's on-chip reading
// through two set-up writes and two 8-bit reads, the CCD camera's 32-bit reading in
// tenths of a degree, and the primed register read that several readers share.
#pragma once

#include <array>
#include <cstdint>

#include "base/sensor/register_port.h"

namespace ostrel {

inline constexpr float kNoTemperature = -2732.0f;  // a failed read, below absolute zero
inline constexpr float kTemperatureFailureLimit = -2730.0f;

// Unless the cooler-mode byte is set, writes `reg` = 0 twice, 1 ms apart, then reads
// it; -1 on failure.
int32_t ReadRegisterPrimed(RegisterPort& port, uint16_t reg, uint8_t cooler_mode);

// Set-up register A and value, set-up register B and value, read registers L and H.
using SensorTemperatureTable = std::array<uint16_t, 6>;
// 0.1 degC = truncate(10 x (246.312 - raw x 0.304)), raw = (H << 8) | L (low bytes).
int16_t SensorTemperatureFromRaw(uint16_t raw);
HRESULT ReadSensorTemperature(RegisterPort& port, int16_t* out, const SensorTemperatureTable& table);

// Degrees Celsius from the CCD camera's register 0x6000, kNoTemperature on failure.
float CcdTemperatureFromBytes(const uint8_t* bytes);
float ReadCcdTemperature(RegisterPort& port);

// GetTemperature of drivers reading degrees: E_FAIL at or below the failure limit,
// else tenths of a degree, truncated.
HRESULT TemperatureTenths(float celsius, int16_t* out);

}  // namespace ostrel
