#include "models/common/gain_12fe.h"

#include "models/common/cm2804_driver.h"

namespace ostrel::models::uncooled_b {

namespace {

constexpr uint16_t kLowestBound12FE = 136;
constexpr uint8_t kLowestCode12FE = 10;

}  // namespace

// The table of the sibling camera whose controller takes the same codes, from its 136 %
// row on: every lower gain is code 10 here.
uint8_t GainToCodeTable(uint16_t gain_percent) {
  return gain_percent <= kLowestBound12FE ? kLowestCode12FE : group2::GainToCode64(gain_percent);
}

HwList GainList12FE(uint16_t gain_percent, bool hdr) {
  if (hdr) return HwList().Fpga(0x1008, 0x0763).Fpga(0x1007, 0x663A);
  const uint32_t code = GainToCodeTable(gain_percent);
  return HwList().Fpga(0x1008, (code + 64) * 16 + code / 4).Fpga(0x1007, (code * 0x4000 + 0x263A) & 0xFFFF);
}

}  // namespace ostrel::models::uncooled_b
