// The register traffic of the CCD drivers as data: the exposure, gain, timing and
// trigger arithmetic answers lists of these, which the driver sends in order, so the
// arithmetic is tested without a camera and every sequence has one sender. The CCcd
// drivers use the front-end and FPGA targets, the CSonyCcd drivers the 32-bit registers.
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
  kReg32,      // 32-bit CCD register (requests 0x0D high half, 0x0E low half)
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
constexpr CcdWrite Reg32(uint16_t reg, uint32_t value, bool checked = true) {
  return {CcdTarget::kReg32, reg, value, checked};
}

// Sends `writes` in order. The first failing checked write ends the list and is the
// answer; otherwise S_OK. A front-end write (kAfe) needs the CCcd base's packed flag:
// sent through another base it answers E_UNEXPECTED.
HRESULT SendCcdWrites(CCcd& cam, std::span<const CcdWrite> writes);
HRESULT SendCcdWrites(CUsb& cam, std::span<const CcdWrite> writes);

}  // namespace ostrel::models::ccd
