// The 0x3010 cameras (Ua09, Ua32): their arithmetic against the cameras' numbers
// (exposure of both models at both indexes with the count-back edge, exposures below
// Ua09's offset, a zero line length and counts past 32 bits, the frame caps, gain with
// its floor, line lengths, Ua32's halved line register, read-out words, start tables).
#include <gtest/gtest.h>

#include <cstdint>

#include "models/uncooled_a/chip_230b_test_support.h"
#include "models/uncooled_a/chip_3010.h"

namespace ostrel::models::uncooled_a {
namespace {

using testing::Pairs;
using testing::PairsOf;

constexpr Model3010 kUa09m = Model3010::kUa09;
constexpr Model3010 kUa32m = Model3010::kUa32;

TEST(Chip3010Arithmetic, ExposureCountsBackBelowTheFrame) {
  const struct {
    const char* name;
    Model3010 model;
    uint32_t t, l;
    uint8_t index;
    ShutterTiming want;
  } cases[] = {
      {"Ua09 10 ms at L 4500", kUa09m, 10000, 4500, 0, {334, 1320, 985}},
      {"Ua09 the last count-back line", kUa09m, 2643, 301, 0, {1319, 1320, 0}},
      {"Ua09 the first long exposure", kUa09m, 2645, 301, 0, {1320, 1321, 0}},
      {"Ua09 binned, the last count-back line", kUa09m, 1323, 301, 1, {659, 660, 0}},
      {"Ua09 1 s", kUa09m, 1000000, 3120, 0, {48236, 48237, 0}},
      {"Ua09 the frame cap", kUa09m, 0xFFFFFFFFu, 3120, 0, {207177108, 0x1FFFF, 0}},
      {"Ua09 below the 3.85 us offset", kUa09m, 0, 3750, 0, {1, 1320, 1318}},
      {"Ua09 below the offset at a short line", kUa09m, 3, 100, 0, {1, 1320, 1318}},
      {"Ua09 line length 0", kUa09m, 10000, 0, 0, {1, 1320, 1318}},
      {"Ua09 lines past 32 bits", kUa09m, 0xFFFFFFFFu, 1, 0, {1, 1320, 1318}},
      {"Ua32 10 ms at L 3750", kUa32m, 10000, 3750, 0, {394, 1320, 925}},
      {"Ua32 10 ms binned", kUa32m, 10000, 3750, 1, {394, 660, 265}},
      {"Ua32 no frame cap below 32 bits", kUa32m, 0xFFFFFFFFu, 3750, 0, {169195681, 169195682, 0}},
      {"Ua32 line length 0", kUa32m, 10000, 0, 1, {1, 660, 658}},
      {"Ua32 lines past 32 bits", kUa32m, 0xFFFFFFFFu, 1, 0, {1, 1320, 1318}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure3010(c.model, c.t, c.l, c.index), c.want);
  }
  EXPECT_EQ(PairsOf(ExposureList3010Ua09({334, 0x1ABCD, 985})),
            (Pairs{{0x3001, 1}, {0x3018, 0xCD}, {0x3019, 0xAB}, {0x301A, 1}, {0x3020, 0xD9}, {0x3021, 0x03},
                   {0x3022, 0}, {0x3001, 0}}));
  EXPECT_EQ(PairsOf(ShutterList3010Ua32(0x1D903)), (Pairs{{0x3020, 0x03}, {0x3021, 0xD9}, {0x3022, 1}}));
  EXPECT_EQ(PairsOf(FrameList3010Ua32(0x12345678)), (Pairs{{0x4000, 0x1234}, {0x5000, 0x5678}, {0x1002, 0x0100}}));
}

TEST(Chip3010Arithmetic, GainCodesInStepsOfATenthOfTheDecade) {
  const struct {
    uint32_t gain;
    uint16_t want;
  } cases[] = {{100, 0}, {200, 20}, {1000, 66}, {100000, 200}, {50, 0}, {0, 0}};
  for (const auto& c : cases) EXPECT_EQ(GainCode3010(c.gain), c.want) << c.gain;
}

TEST(Chip3010Arithmetic, LineLengths) {
  const struct {
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t want;
  } cases[] = {
      {0, true, 0, false, 4500}, {0, true, 0, true, 5250},    {2, true, 0, false, 3120},
      {1, true, 1, true, 4500},  {2, true, 1, false, 3600},   {0, false, 0, true, 19000},
      {1, false, 0, false, 8500}, {0, false, 1, true, 15000}, {2, false, 1, false, 3750},
      {3, true, 0, true, 3750},  {9, false, 1, true, 3750},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " usb3 " << c.usb3 << " index " << int(c.index)
                                    << " deep " << c.deep);
    EXPECT_EQ(LineLength3010(c.level, c.usb3, c.index, c.deep), c.want);
  }
  EXPECT_EQ(PairsOf(LineList3010Ua09(4500)), (Pairs{{0x3001, 1}, {0x301B, 0x94}, {0x301C, 0x11}, {0x3001, 0}}));
  EXPECT_EQ(LineRegister3010Ua32(4500, 1), 2250);
  EXPECT_EQ(LineRegister3010Ua32(4500, 0), 4500);
  EXPECT_EQ(LineRegister3010Ua32(3751, 1), 1875);
}

TEST(Chip3010Arithmetic, ReadoutWordsAndStartTables) {
  EXPECT_EQ(PairsOf(ReadoutList3010Ua09(0)),
            (Pairs{{0x3005, 0x11}, {0x3006, 0}, {0x3018, 0x28}, {0x3019, 0x05}, {0x301A, 0}}));
  EXPECT_EQ(PairsOf(ReadoutList3010Ua09(1)),
            (Pairs{{0x3005, 0x10}, {0x3006, 0x22}, {0x3018, 0x94}, {0x3019, 0x02}, {0x301A, 0}}));
  EXPECT_TRUE(PairsOf(ReadoutList3010Ua09(2)).empty());
  EXPECT_EQ(PairsOf(ReadoutSensorList3010Ua32(1)), (Pairs{{0x3005, 0x10}, {0x3006, 0x22}}));
  EXPECT_EQ(PairsOf(ReadoutCameraList3010Ua32(0)), (Pairs{{0x4000, 0}, {0x5000, 1320}}));
  EXPECT_EQ(PairsOf(ReadoutCameraList3010Ua32(1)), (Pairs{{0x4000, 0}, {0x5000, 660}}));
  EXPECT_TRUE(PairsOf(ReadoutCameraList3010Ua32(2)).empty());

  const auto s1 = StartList1Of3010();
  ASSERT_EQ(s1.size(), 2u * 104);
  EXPECT_EQ((std::array<uint16_t, 4>{s1[0], s1[1], s1[2], s1[3]}), (std::array<uint16_t, 4>{0x3001, 1, 0x311D, 0x0A}));
  EXPECT_EQ((std::array<uint16_t, 4>{s1[204], s1[205], s1[206], s1[207]}),
            (std::array<uint16_t, 4>{0x3001, 0, 0xFFFF, 20}));
  EXPECT_EQ(StartList2Of3010().size(), 8u);
  EXPECT_EQ(RunListOf3010(kUa09m).size(), 16u);
  EXPECT_EQ(RunListOf3010(kUa09m)[0], 0x3049);
  EXPECT_EQ(RunListOf3010(kUa32m).size(), 12u);
  EXPECT_EQ(RunListOf3010(kUa32m)[0], 0x300A);
}

}  // namespace
}  // namespace ostrel::models::uncooled_a
