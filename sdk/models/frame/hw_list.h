// Register lists of the family-A drivers as the camera's bulk list request takes them:
// triples {target, register, value}. Target 0x02BA is a camera FPGA register, 0x0134
// and 0x0120 the image sensor at I2C address 0x34 or 0x20 (8-bit values), and the
// triple {0xFFFF, 0xFFFF, n} makes the camera wait n ms.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/usb/vendor_request.h"

namespace ostrel {

inline constexpr uint16_t kTargetFpga = 0x02BA;
inline constexpr uint16_t kTargetSensor34 = 0x0134;
inline constexpr uint16_t kTargetSensor20 = 0x0120;
inline constexpr uint16_t kTargetWait = 0xFFFF;

struct HwTriple {
  uint16_t target;
  uint16_t reg;
  uint16_t value;
  friend bool operator==(const HwTriple&, const HwTriple&) = default;
};

class HwList {
 public:
  explicit HwList(uint16_t sensor = kTargetSensor34) : sensor_(sensor) {}
  HwList& Fpga(uint16_t reg, uint32_t value) { return Add(kTargetFpga, reg, value); }
  HwList& Sensor(uint16_t reg, uint32_t value) { return Add(sensor_, reg, value); }
  HwList& Wait(uint16_t ms) { return Add(kTargetWait, kTargetWait, ms); }
  HwList& Add(const HwTriple& t) { return Add(t.target, t.reg, t.value); }
  HwList& Append(std::span<const HwTriple> rows) {
    triples_.insert(triples_.end(), rows.begin(), rows.end());
    return *this;
  }
  // A 13-bit (or narrower) sensor value as a low byte and the next bits.
  HwList& SensorSplit(uint16_t low_reg, uint32_t value, uint32_t high_mask) {
    Sensor(low_reg, value & 0xFF);
    return Sensor(uint16_t(low_reg + 1), (value >> 8) & high_mask);
  }
  const std::vector<HwTriple>& triples() const { return triples_; }
  // The list as the bulk request sends it (three 16-bit words per triple).
  std::vector<uint16_t> Words() const {
    std::vector<uint16_t> words;
    words.reserve(triples_.size() * 3);
    for (const HwTriple& t : triples_) words.insert(words.end(), {t.target, t.reg, t.value});
    return words;
  }

 private:
  HwList& Add(uint16_t target, uint16_t reg, uint32_t value) {
    triples_.push_back({target, reg, uint16_t(value)});
    return *this;
  }
  uint16_t sensor_;
  std::vector<HwTriple> triples_;
};

// Sends the list as one bulk triple request.
inline HRESULT SendHwList(CUsb& usb, const HwList& list) {
  const std::vector<uint16_t> words = list.Words();
  return bWriteHwBulk(&usb, uint32_t(words.size() * 2), words.data());
}

}  // namespace ostrel
