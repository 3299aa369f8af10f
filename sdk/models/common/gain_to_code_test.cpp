// The gain code by stage: each stage's first and last scaled gain, the examples the
// cameras are known to send, and the answer past the last stage.
#include "models/common/gain_to_code.h"

#include <gtest/gtest.h>

namespace ostrel::models::cmos_a {
namespace {

struct GainCase {
  uint16_t gain;
  uint16_t code;
};

TEST(GainToCode, StagesAndTheirEdges) {
  const GainCase kCases[] = {
      {0, 0x1000},
      {100, 0x1069},   // b = 105
      {120, 0x107E},   // b = 126, the first stage's last
      {121, 0x10BF},   // b = 127: 0x1080 + 63
      {200, 0x10E9},   // b = 210
      {241, 0x10FE},   // b = 253, the second stage's last
      {242, 0x11BF},   // b = 254: 0x1180 + 63
      {300, 0x11CE},   // b = 315
      {345, 0x11DA},   // b = 362
      {474, 0x11FC},   // b = 497
      {483, 0x11FE},   // b = 507, the third stage's last
      {484, 0x19BF},   // b = 508: 0x1980 + 63
      {967, 0x19FE},   // b = 1015
      {968, 0x29FF},   // b = 1016: 0x2980 + 127
      {1935, 0x2A7D},  // b = 2031, the last stage's last
      {1936, 0x0069},  // b = 2032: no stage
      {0xFFFF, 0x0069},
  };
  for (const GainCase& c : kCases) EXPECT_EQ(GainToCode(c.gain), c.code) << c.gain;
}

}  // namespace
}  // namespace ostrel::models::cmos_a
