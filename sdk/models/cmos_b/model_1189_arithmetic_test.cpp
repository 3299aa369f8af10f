// The second 16 MP sensor's shared arithmetic and camera 1189's tables: lines by the
// integer rule, frame length and shutter with both frame limits, the gain law, the
// binning carry of a still, the set-up tables, 1189's line lengths, FPGA mode tables
// and its start table's shape.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "models/cmos_b/model_1189.h"
#include "models/cmos_b/sensor_113c_1189.h"

namespace ostrel::models::cmos_b {
namespace {

TEST(Sensor113C1189, IntegerLines) {
  const struct {
    uint32_t time_us, line, lines;
  } cases[] = {
      {10000, 930, 581},       // 113C at its preset line length
      {10000, 14832, 36},      // 1189 at level 0, index 0
      {0, 930, 0},             // raised to one line by the exposure, not here
      {10000, 0, 0},           // a line length of 0: no quotient
      {4294967295u, 1, 0},     // 2^32 lines or more
      {4294967295u, 54, 4294967295u},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IntegerLines113C(c.time_us, c.line), c.lines) << c.time_us << " us at " << c.line;
  }
}

TEST(Sensor113C1189, FrameLengthAndShutter) {
  const struct {
    uint8_t index;
    uint32_t lines, limit;
    Exposure113C want;
  } cases[] = {
      {0, 581, 0xFFFFFFFFu, {581, 3620, 3039}},          // 113C, 10 ms at 930
      {0, 36, 0xFFFFFFFFu, {36, 3620, 3584}},            // 1189, 10 ms at 14832
      {0, 0, 0xFFFFFFFFu, {1, 3620, 3619}},              // no time: one line
      {1, 1, 0xFFFFFFFFu, {1, 2275, 2274}},
      {2, 1, 0xFFFFFFFFu, {1, 1226, 1225}},
      {7, 1, 0xFFFFFFFFu, {1, 3620, 3619}},              // past the table: index 0's frame
      {0, 3609, 0xFFFFFFFFu, {3609, 3620, 11}},          // n = F - 11 keeps F
      {0, 3610, 0xFFFFFFFFu, {3610, 3620, 10}},          // n = F - 10 lengthens
      {0, 0xFFFFFFF4u, 0xFFFFFFFFu, {0xFFFFFFF4u, 0xFFFFFFFEu, 10}},
      {0, 0xFFFFFFF5u, 0xFFFFFFFFu, {0xFFFFFFF5u, 0xFFFFFFFFu, 10}},
      {0, 0x1FFF4, 0x1FFFF, {0x1FFF4, 0x1FFFE, 10}},    // 3016's 17-bit frame
      {0, 0x1FFF5, 0x1FFFF, {0x1FFF5, 0x1FFFF, 10}},
      {0, 0x2FFFF, 0x1FFFF, {0x2FFFF, 0x1FFFF, 10}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ExposureOf113C(c.index, c.lines, c.limit), c.want) << "index " << int(c.index) << " n " << c.lines;
  }
  EXPECT_EQ(ExposureList113C({.lines = 0x1FFF5, .frame = 0x1FFFF, .shutter = 0x2005}).triples(),
            (std::vector<HwTriple>{{kTargetSensor34, 0x0063, 0},
                                   {kTargetSensor34, 0x0064, 0x0005},
                                   {kTargetFpga, 0x4000, 1},
                                   {kTargetFpga, 0x5000, 0xFFFF}}));
}

TEST(Sensor113C1189, GainCodeFloorAndCeiling) {
  const std::pair<uint16_t, uint16_t> cases[] = {
      {0, 268}, {99, 268}, {100, 268}, {300, 370}, {1000, 482}, {2000, 511}, {65535, 511}};
  for (const auto& [percent, code] : cases) EXPECT_EQ(GainCode113C(percent), code) << percent << " %";
  EXPECT_EQ(GainList113C(100).triples(), (std::vector<HwTriple>{{kTargetSensor34, 0x0061, 0x6000 | 268}}));
}

TEST(Sensor113C1189, StillExposureByBinningFactors) {
  EXPECT_EQ(StillExposure113C(10000, 2, 0), 90000u);
  EXPECT_EQ(StillExposure113C(10000, 1, 0), 20000u);
  EXPECT_EQ(StillExposure113C(10001, 0, 1), 5000u);
  EXPECT_EQ(StillExposure113C(90000, 0, 2), 10000u);
  EXPECT_EQ(StillExposure113C(10000, 5, 1), 45000u);  // indexes past 1: factor 9
  EXPECT_EQ(StillExposure113C(0xFFFFFFF0u, 2, 0), 0xFFFFFFFFu) << "held at the top, not wrapped";
}

TEST(Sensor113C1189, SetUpTables) {
  ASSERT_EQ(FirstTable113C().size(), 6u);
  EXPECT_EQ(FirstTable113C().front(), (HwTriple{kTargetSensor34, 0x0008, 0x4299}));
  EXPECT_EQ(FirstTable113C().back(), (HwTriple{kTargetSensor34, 0x0000, 0x0003}));
  ASSERT_EQ(SecondTable113C().size(), 14u);
  EXPECT_EQ(SecondTable113C()[10], (HwTriple{kTargetWait, kTargetWait, 5}));
  EXPECT_EQ(SecondTable113C()[12], (HwTriple{kTargetSensor34, 0x0008, 0x0298}));
  EXPECT_EQ(std::vector<HwTriple>(ModeRows113C(0).begin(), ModeRows113C(0).end()),
            (std::vector<HwTriple>{{kTargetSensor34, 0x0004, 0x0087}, {kTargetSensor34, 0x0006, 0x1104}}));
  for (uint8_t index : {1, 2}) {
    EXPECT_EQ(std::vector<HwTriple>(ModeRows113C(index).begin(), ModeRows113C(index).end()),
              (std::vector<HwTriple>{{kTargetSensor34, 0x0004, 0x0083}, {kTargetSensor34, 0x0006, 0x11DC}}));
  }
  EXPECT_TRUE(ModeRows113C(3).empty());
}

TEST(Model1189Arithmetic, LineLengthByLevelAndIndex) {
  const struct {
    uint16_t level;
    uint8_t index;
    uint32_t line;
  } cases[] = {{0, 0, 14832}, {0, 1, 5920}, {0, 2, 4800}, {1, 0, 9360}, {1, 2, 3120},
               {2, 0, 7416},  {2, 1, 3072}, {2, 2, 2520}, {2, 9, 2520}, {5, 0, 7416},
               {5, 1, 7416},  {5, 2, 7416}};
  for (const auto& c : cases) {
    EXPECT_EQ(SpeedLine1189(c.level, c.index), c.line) << "level " << c.level << " index " << int(c.index);
  }
}

TEST(Model1189Arithmetic, FpgaModeTables) {
  const std::vector<HwTriple> index1(ModeTable1189(1).begin(), ModeTable1189(1).end());
  EXPECT_EQ(index1, (std::vector<HwTriple>{{kTargetFpga, 0xA200, 580},
                                           {kTargetFpga, 0xA400, 1740},
                                           {kTargetFpga, 0xA600, 8},
                                           {kTargetFpga, 0xA800, 51},
                                           {kTargetFpga, 0x2000, 1},
                                           {kTargetFpga, 0x1200, 3}}));
  EXPECT_EQ(ModeTable1189(0)[0].value, 579);
  EXPECT_EQ(ModeTable1189(2)[3].value, 37);
  EXPECT_TRUE(ModeTable1189(3).empty());
}

// 269 rows: 268 registers once each, ascending from 0x0021 to 0x030A (74 below 0x0100,
// 185 in 0x01xx with 74 zeros, 9 in 0x0301-0x030A), then the 5 ms wait.
TEST(Model1189Arithmetic, StartTableShape) {
  const std::span<const HwTriple> t = StartTable1189();
  ASSERT_EQ(t.size(), 269u);
  EXPECT_EQ(t.back(), (HwTriple{kTargetWait, kTargetWait, 5}));
  size_t low = 0, page = 0, page_zeros = 0, high = 0;
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    ASSERT_EQ(t[i].target, kTargetSensor34) << i;
    if (i > 0) {
      ASSERT_LT(t[i - 1].reg, t[i].reg) << i;
    }
    if (t[i].reg < 0x0100) {
      ++low;
    } else if (t[i].reg < 0x0200) {
      ++page;
      if (t[i].value == 0) ++page_zeros;
    } else {
      ++high;
    }
  }
  EXPECT_EQ(low, 74u);
  EXPECT_EQ(page, 185u);
  EXPECT_EQ(page_zeros, 74u);
  EXPECT_EQ(high, 9u);
  EXPECT_EQ(t.front(), (HwTriple{kTargetSensor34, 0x0021, 0x1012}));
  EXPECT_EQ(t[13], (HwTriple{kTargetSensor34, 0x0033, 0x6662}));
  EXPECT_EQ(t[t.size() - 5], (HwTriple{kTargetSensor34, 0x0307, 0x000A}));
  EXPECT_EQ(t[t.size() - 2], (HwTriple{kTargetSensor34, 0x030A, 0}));
}

}  // namespace
}  // namespace ostrel::models::cmos_b
