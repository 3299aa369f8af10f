// The line-count exposure sensor's arithmetic against the cameras' numbers: line lengths
// by speed level for both tables (levels past the table), exposure lines with their
// halving and doubled line length, the 12-bit bound, the 6-line floor, the frame-length
// step at 995 lines and the line-length 0 row; gain codes with the floor; the window.
#include "models/cmos_b/model_11fc_arithmetic.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ostrel::models::cmos_b {
namespace {

using Pairs11FC = std::vector<std::pair<uint16_t, uint16_t>>;

// Flattens a list into register and value pairs in list order, so the comparisons below check the
// order of the writes as well as their values.
Pairs11FC PairsOf11FC(const HwList& list) {
  Pairs11FC out;
  for (const HwTriple& t : list.triples()) out.emplace_back(t.reg, t.value);
  return out;
}

// Level 200 exercises the clamp to the last column. In the first table that column repeats level
// 0's 6000, the longest line; in the second it repeats level 2's 1900, the shortest.
TEST(LineCountSensorSpeed, LineLengthByLevel) {
  const struct {
    Speeds11FC table;
    uint16_t level;
    uint16_t line;
  } cases[] = {
      {Speeds11FC::k11FC, 0, 6000}, {Speeds11FC::k11FC, 1, 4200}, {Speeds11FC::k11FC, 2, 3000},
      {Speeds11FC::k11FC, 3, 6000}, {Speeds11FC::k11FC, 200, 6000}, {Speeds11FC::k1238, 0, 6000},
      {Speeds11FC::k1238, 1, 3000}, {Speeds11FC::k1238, 2, 1900}, {Speeds11FC::k1238, 3, 1900},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LineLengthOf11FC(c.table, c.level), c.line) << int(c.table) << " level " << c.level;
  }
}

// At line length 6000 one line lasts 6000 / 48 = 125 us, which is why several boundary rows give
// the time as a line count times 125. For 2 s the count is 16000, halved twice to 4000 while 6000
// doubles twice to 24000, so the product of lines and line length is unchanged.
TEST(LineCountSensorExposure, LinesHalvingsAndFrameLength) {
  const struct {
    const char* name;
    uint32_t time_us;
    uint32_t line;
    Expo11FC want;
  } cases[] = {
      {"1 s at 6000: 8000 lines halved once", 1000000, 6000, {4000, 12000, 4006}},
      {"2 s at 6000: halved twice", 2000000, 6000, {4000, 24000, 4006}},
      {"4095 lines stay", 4095u * 6000 / 48, 6000, {4095, 6000, 4101}},
      {"4096 lines halve", 4096u * 6000 / 48, 6000, {2048, 12000, 2054}},
      {"below 6 lines: 6 and frame 1000", 100, 6000, {6, 6000, 1000}},
      {"6 lines", 6u * 125, 6000, {6, 6000, 1000}},
      {"994 lines: frame 1000", 994u * 125, 6000, {994, 6000, 1000}},
      {"995 lines: frame 1001", 995u * 125, 6000, {995, 6000, 1001}},
      {"rounded to the nearest line", 10000, 3000, {160, 3000, 1000}},
      {"line length 0: 6 lines in 1000", 1000000, 0, {6, 0, 1000}},
      {"line length 0, no time", 0, 0, {6, 0, 1000}},
      {"low 16 bits below 6: the floor", 65536u * 125, 6000, {6, 6000, 1000}},
      {"the longest time at the shortest line: 16-bit line length", 0xFFFFFFFF, 1900, {2647, 30400, 2653}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExpoOf11FC(c.time_us, c.line), c.want) << c.name;
  }
}

// 4000 is 0xFA0, whose low four bits are zero, so it cannot show where they go; 0x123 can, with
// 0x12 in the first register and the 3 moved to the upper half of the second as 0x30.
TEST(LineCountSensorExposure, RegistersOfTheExposure) {
  EXPECT_EQ(PairsOf11FC(ExpoList11FC({4000, 12000, 4006})),
            (Pairs11FC{{0x3E01, 0xFA}, {0x3E02, 0x00}, {0x320E, 0x0F}, {0x320F, 0xA6}}));
  EXPECT_EQ(PairsOf11FC(ExpoList11FC({0x123, 6000, 1000})),
            (Pairs11FC{{0x3E01, 0x12}, {0x3E02, 0x30}, {0x320E, 0x03}, {0x320F, 0xE8}}));
  EXPECT_EQ(PairsOf11FC(LineLengthList11FC(12000)), (Pairs11FC{{0x320C, 0x2E}, {0x320D, 0xE0}}));
}

// The division truncates, so 99 % would give 15 without the floor, and 65535 gives 1048560 / 100 =
// 10485. At 2000 % the code is 320 = 0x140, the case here that needs the high byte register.
TEST(LineCountSensorGain, CodesWithTheFloor) {
  const std::pair<uint16_t, uint16_t> cases[] = {{100, 16}, {150, 24}, {99, 16}, {0, 16}, {500, 80}, {0xFFFF, 10485}};
  for (const auto& [percent, code] : cases) EXPECT_EQ(GainCode11FC(percent), code) << percent;
  EXPECT_EQ(PairsOf11FC(GainList11FC(100)), (Pairs11FC{{0x3E08, 0}, {0x3E09, 16}}));
  EXPECT_EQ(PairsOf11FC(GainList11FC(2000)), (Pairs11FC{{0x3E08, 0x01}, {0x3E09, 0x40}}));
}

// The offset argument is left out to check its default of 3. Between the two sizes only the height
// bytes differ: 960 is 0x03C0 and 720 is 0x02D0.
TEST(LineCountSensorWindow, BothResolutionsWithOffsetsThree) {
  EXPECT_EQ(PairsOf11FC(WindowList11FC(1280, 960)), (Pairs11FC{{0x3208, 0x05}, {0x3209, 0x00}, {0x320A, 0x03},
                                                              {0x320B, 0xC0}, {0x3210, 0}, {0x3211, 3},
                                                              {0x3212, 0}, {0x3213, 3}}));
  EXPECT_EQ(PairsOf11FC(WindowList11FC(1280, 720)), (Pairs11FC{{0x3208, 0x05}, {0x3209, 0x00}, {0x320A, 0x02},
                                                              {0x320B, 0xD0}, {0x3210, 0}, {0x3211, 3},
                                                              {0x3212, 0}, {0x3213, 3}}));
}

}  // namespace
}  // namespace ostrel::models::cmos_b
