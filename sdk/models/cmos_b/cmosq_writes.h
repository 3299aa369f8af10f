// The register traffic of the CCmos cameras with 16-bit sensor registers as data: their
// exposure, gain, speed and window arithmetic answers lists of these, which the driver
// sends in order, so the arithmetic is tested without a camera and every sequence has
// one sender.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/sensor_bases/ccmos.h"

namespace ostrel::models::cmos_b {

enum class CmosOp : uint8_t {
  kReg,        // sensor register through the model's own write request (CmosRegWrite)
  kPause,      // sleep `value` ms
  kVendorOut,  // vendor request `reg` OUT, value 0, index `value`, no data
};

struct CmosWrite {
  CmosOp op = CmosOp::kReg;
  uint16_t reg = 0;
  uint16_t value = 0;
  // An unchecked write's failure is dropped and the list goes on: single writes whose
  // result the operation does not report.
  bool checked = true;
  friend bool operator==(const CmosWrite&, const CmosWrite&) = default;
};

using CmosWrites = std::vector<CmosWrite>;

constexpr CmosWrite Reg(uint16_t reg, uint16_t value, bool checked = true) {
  return {CmosOp::kReg, reg, value, checked};
}
constexpr CmosWrite Sleep(uint16_t ms) { return {CmosOp::kPause, 0, ms, true}; }
constexpr CmosWrite VendorOut(uint8_t request, uint16_t index, bool checked = true) {
  return {CmosOp::kVendorOut, request, index, checked};
}

// A register sequence of {register, value} words, 0xFFFF pausing `value` ms, as writes
// that all end the list on failure.
CmosWrites WritesOfWords(std::span<const uint16_t> words);

// Sends `writes` in order. The first failing checked write ends the list and is the
// answer; otherwise S_OK.
HRESULT SendCmosWrites(CCmos& cam, std::span<const CmosWrite> writes);

}  // namespace ostrel::models::cmos_b
