// Wire forms of an ST4 guide pulse: the camera's vendor request and the HID guide
// adapter's output report.
#pragma once

#include <array>
#include <cstdint>

namespace ostrel::accessory {

inline constexpr uint32_t kSt4MaxDirection = 4;  // 0..3 move, 4 is accepted with any duration
inline constexpr uint8_t kSt4StateRequest = 0x81;
inline constexpr uint16_t kHidGuideVendor = 0x10C4;
inline constexpr uint16_t kHidGuideProduct = 0x82CD;

// Codes 0 to 3 need a duration; code 4 takes any; codes above 4 are refused.
constexpr bool St4PulseValid(uint32_t direction, uint32_t duration_ms) {
  return direction <= kSt4MaxDirection && (direction == kSt4MaxDirection || duration_ms != 0);
}

// The direction travels as code + 0x82 (mod 256).
constexpr uint8_t St4DirectionByte(uint32_t direction) { return uint8_t(direction + 0x82u); }

struct St4UsbPulseRequest {
  uint8_t request;
  uint16_t value;  // whole 30 ms steps, low 16 bits
  uint16_t index;  // remaining milliseconds
};

constexpr St4UsbPulseRequest St4UsbRequest(uint32_t direction, uint32_t duration_ms) {
  return {St4DirectionByte(direction), uint16_t(duration_ms / 30u), uint16_t(duration_ms % 30u)};
}

// Report 3: direction byte and the duration's low 16 bits, little-endian.
constexpr std::array<uint8_t, 4> St4HidReport(uint32_t direction, uint32_t duration_ms) {
  return {0x03, St4DirectionByte(direction), uint8_t(duration_ms), uint8_t(duration_ms >> 8)};
}

// The state report is asked for as {5, 0}; byte 1 of the answer is non-zero while a
// pulse runs.
inline constexpr std::array<uint8_t, 2> kSt4HidStateReport{0x05, 0x00};

}  // namespace ostrel::accessory
