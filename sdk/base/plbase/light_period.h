// Rounding of an exposure time to whole periods of mains light, so that flickering
// lamps give every frame the same light. 60 Hz: 25000/3 us (truncated per multiple),
// 50 Hz: 10000 us; direct current leaves the time alone.
#pragma once

#include <cstdint>

namespace ostrel {

inline constexpr uint8_t kLight60Hz = 0;
inline constexpr uint8_t kLight50Hz = 1;
inline constexpr uint8_t kLightDirect = 2;

// The nearest whole number of light periods (half a period rounds up), one less when
// that exceeds `max_time`, at least one. Answers `time` for direct current. The
// arithmetic is 64-bit: three times a long exposure leaves 32 bits.
uint32_t RoundToLightPeriod(uint32_t time, uint8_t frequency, uint32_t max_time);

}  // namespace ostrel
