#include "models/cmos_b/gain_to_code2.h"

#include <gtest/gtest.h>

namespace ostrel::models::cmos_b {
namespace {

struct GainCase2 {
  uint16_t gain;
  uint16_t code;
};

TEST(GainToCode2, StagesAndBoundaries) {
  const GainCase2 cases[] = {
      {100, 0x1069},  // v 105
      {120, 0x107E},  // v 126, last of stage 1
      {121, 0x203F},  // v 127 -> 127 / 2
      {241, 0x207E},  // v 253, last of stage 2
      {242, 0x3054},  // v 254 -> 254 / 3
      {300, 0x3069},  // green at 300 %: v 315
      {345, 0x3078},  // blue at 300 %: v 362
      {362, 0x307E},  // v 380, last of stage 3
      {363, 0x405F},  // v 381 -> 381 / 4
      {474, 0x407C},  // red at 300 %: v 497
      {483, 0x407E},  // v 507, last of stage 4
      {484, 0x007F},  // v 508: the bare value
      {65535, 0x007F},
  };
  for (const GainCase2& c : cases) EXPECT_EQ(GainToCode2(c.gain), c.code) << c.gain;
}

// Gains below unity have no code of their own: they read as 100 %.
TEST(GainToCode2, BelowUnityIsTheFloor) {
  for (uint16_t g : {0, 1, 50, 99}) EXPECT_EQ(GainToCode2(g), 0x1069) << g;
}

}  // namespace
}  // namespace ostrel::models::cmos_b
