// The 16 MP fixed-mode cameras' arithmetic as tables: exposure lines, frame length and
// shutter; the gain code with its floor and ceiling; the line length by link, level,
// index and depth; the readout mode of each index.
#include "models/cmos_b/model_107d_arithmetic.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel::models::cmos_b {
namespace {

struct ExposureCase107D {
  uint8_t index;
  uint32_t time_us;
  uint32_t line;
  Exposure107D want;
};

TEST(Model107DArithmetic, ExposureLinesFrameAndShutter) {
  const ExposureCase107D cases[] = {
      {0, 10000, 2600, {229, 3710, 3481}},           // the documented row
      {0, 0, 2600, {1, 3710, 3709}},                 // no time: one line, shutter F - 1
      {1, 0, 2600, {1, 2051, 2050}},
      {2, 0, 2600, {1, 1540, 1539}},
      {5, 0, 2600, {1, 3710, 3709}},                 // an index past the table: index 0's frame
      {2, 1000000, 1280, {46608, 46618, 10}},        // past the frame: F = n + 10, S = 10
      {0, 161200, 2600, {3699, 3710, 11}},           // n = F - 11 keeps F
      {0, 161230, 2600, {3700, 3710, 10}},           // n = F - 10 lengthens: F = n + 10
      {0, 4294967295u, 1, {1, 3710, 3709}},          // 2^32 lines or more: 0, then one line
      {0, 4294967295u, 25000, {10249254, 10249264, 10}},
      {0, 719925363, 10, {0xFFFFFFF1u, 0xFFFFFFFBu, 10}},
      {0, 719925364, 10, {0xFFFFFFF7u, 0xFFFFFFFFu, 10}},  // F saturates rather than wrap
      {0, 10000, 0, {1, 3710, 3709}},                // a line length of 0: the quotient is not a line count
  };
  for (const ExposureCase107D& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " t " << c.time_us << " L " << c.line);
    EXPECT_EQ(ExposureOf107D(c.index, c.time_us, c.line), c.want);
  }
}

TEST(Model107DArithmetic, ExposureListWritesShutterThenFrameHalves) {
  const HwList rows = ExposureList107D({.lines = 0x1FFF5, .frame = 0x1FFFF, .shutter = 10});
  EXPECT_EQ(rows.triples(), (std::vector<HwTriple>{{kTargetSensor34, 0x0056, 0},
                                                   {kTargetSensor34, 0x0057, 10},
                                                   {kTargetFpga, 0x4000, 0x0001},
                                                   {kTargetFpga, 0x5000, 0xFFFF}}));
  // The shutter register holds 13 bits.
  EXPECT_EQ(ExposureList107D({.lines = 1, .frame = 0x3000, .shutter = 0x2FFF}).triples()[1].value, 0x0FFF);
}

TEST(Model107DArithmetic, GainCodeFloorAndCeiling) {
  const std::pair<uint16_t, uint16_t> cases[] = {
      {0, 256}, {50, 256}, {99, 256},   // below 100 % counts as 100 %
      {100, 256}, {200, 320}, {400, 384}, {1000, 469},
      {3199, 576}, {3200, 576}, {65535, 576},  // the ceiling
  };
  for (const auto& [percent, code] : cases) {
    EXPECT_EQ(GainCode107D(percent), code) << percent << " %";
  }
  EXPECT_EQ(GainList107D(200).triples(), (std::vector<HwTriple>{{kTargetSensor34, 0x0052, 320}}));
}

struct SpeedCase107D {
  bool usb3;
  uint16_t level;
  uint8_t index;
  bool deep;
  uint32_t line;
};

TEST(Model107DArithmetic, LineLengthByLinkLevelIndexAndDepth) {
  const SpeedCase107D cases[] = {
      {true, 0, 0, false, 7800},   {true, 0, 1, false, 2830},   {true, 0, 2, false, 1930},
      {true, 1, 0, false, 3900},   {true, 2, 0, false, 2600},   {true, 2, 2, false, 1280},
      {true, 2, 2, true, 1280},    // USB 3 does not double for deep samples
      {true, 3, 1, false, 2600},   {true, 9, 2, false, 2600},   // levels past 2: 2600
      {true, 0, 7, false, 1930},   // indexes past 2: index 2's column
      {false, 0, 0, false, 25950}, {false, 1, 1, false, 4720},  {false, 2, 2, false, 2350},
      {false, 0, 0, true, 51900},  {false, 3, 0, true, 5200},   // USB 2 deep: doubled
  };
  for (const SpeedCase107D& c : cases) {
    EXPECT_EQ(SpeedLine107D(c.usb3, c.level, c.index, c.deep), c.line)
        << "usb3 " << c.usb3 << " level " << c.level << " index " << int(c.index) << " deep " << c.deep;
  }
}

TEST(Model107DArithmetic, ReadoutModeOfEachIndex) {
  for (uint8_t index = 0; index < 3; ++index) {
    EXPECT_EQ(ReadoutModeList107D(index).triples(),
              (std::vector<HwTriple>{{kTargetFpga, 0x2000, index},
                                     {kTargetFpga, 0x1200, uint16_t(index + 1)},
                                     {kTargetWait, kTargetWait, 50}}));
  }
  EXPECT_EQ(ReadoutModeList107D(3).triples(), (std::vector<HwTriple>{{kTargetWait, kTargetWait, 50}}));
}

}  // namespace
}  // namespace ostrel::models::cmos_b
