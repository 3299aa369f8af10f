// The register traffic of the CCcd drivers as data: the exposure, gain, timing and
// trigger arithmetic answers lists of these, which the driver sends in order, so the
// arithmetic is tested without a camera and every sequence has one sender.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "base/sensor_bases/ccmos.h"

namespace ostrel::models::ccd {

enum class CcdTarget : uint8_t {
  kAfe,        // front-end register in the form the driver's packed flag selects
  kAfePacked,  // front-end register, always the packed five-byte form
  kFpga,       // camera FPGA register (request 0x0D)
  kPause,      // sleep `value` ms
};

struct CcdWrite {
  CcdTarget target = CcdTarget::kAfe;
  uint16_t reg = 0;
  uint32_t value = 0;
  // An unchecked write's failure is dropped and the list goes on: writes whose outcome a
  // later write of the same operation supersedes.
  bool checked = true;
  friend bool operator==(const CcdWrite&, const CcdWrite&) = default;
};

using CcdWrites = std::vector<CcdWrite>;

constexpr CcdWrite Afe(uint16_t reg, uint32_t value, bool checked = true) {
  return {CcdTarget::kAfe, reg, value, checked};
}
constexpr CcdWrite AfePacked(uint16_t reg, uint32_t value, bool checked = true) {
  return {CcdTarget::kAfePacked, reg, value, checked};
}
constexpr CcdWrite Fpga(uint16_t reg, uint16_t value, bool checked = true) {
  return {CcdTarget::kFpga, reg, value, checked};
}
constexpr CcdWrite Pause(uint32_t ms) { return {CcdTarget::kPause, 0, ms, true}; }

// Sends `writes` in order. The first failing checked write ends the list and is the
// answer; otherwise S_OK.
HRESULT SendCcdWrites(CCcd& cam, std::span<const CcdWrite> writes);

}  // namespace ostrel::models::ccd
