// The 0x3054 cameras (Ua04, Ua05): their arithmetic against the cameras' numbers
// (exposure at both indexes with the count-back edge, a zero line length and counts past
// 32 bits, gain with its floor, line lengths by model, link, index, skip and depth,
// the sensor and FPGA windows, read-out words by version, regions, trailers, start
// tables).
#include <gtest/gtest.h>

#include <cstdint>

#include "models/uncooled_a/chip_230b_test_support.h"
#include "models/uncooled_a/chip_3054.h"

namespace ostrel::models::uncooled_a {
namespace {

using testing::Pairs;
using testing::PairsOf;

// Short names for the two models, so the case tables below stay one row to a line.
constexpr Model3054 kUa04m = Model3054::kUa04;
constexpr Model3054 kUa05m = Model3054::kUa05;

// Each want is {lines, frame, shutter}. The lines are time x clock / L, rounded: 10000 x 24.61 /
// 816 = 301.6 gives 302. While they end at least 7 lines before the base frame, the frame stays
// and the shutter is frame - lines - 1, here 1000 - 302 - 1 = 697. Past that the frame grows to
// lines + 8 and the shutter stays at 8. The base frame is 1000 at height 960 and 550 at height
// 480.
TEST(Chip3054Arithmetic, ExposureCountsBackUpToSevenLinesBeforeTheFrame) {
  const struct {
    const char* name;
    Model3054 model;
    uint32_t t, l;
    uint8_t index;
    bool skip;
    uint32_t h;
    ShutterTiming want;
  } cases[] = {
      // F0 = 1000 at H 960: 993 lines still count back (shutter 6), 994 switch.
      {"F0 - 7 lines", kUa04m, 40830, 1012, 0, false, 960, {993, 1000, 6}},
      {"F0 - 6 lines", kUa04m, 40870, 1012, 0, false, 960, {994, 1002, 8}},
      {"10 ms at L 816", kUa04m, 10000, 816, 0, false, 960, {302, 1000, 697}},
      {"binned at index 1 (6.1525)", kUa04m, 10000, 360, 1, false, 480, {171, 550, 378}},
      {"skipped at index 1 (24.61)", kUa04m, 10000, 720, 1, true, 480, {342, 550, 207}},
      {"Ua05 at index 0 (59.05)", kUa05m, 10000, 976, 0, false, 960, {605, 1000, 394}},
      {"Ua05 at index 1 (29.525)", kUa05m, 10000, 448, 1, false, 480, {659, 667, 8}},
      {"0 us", kUa04m, 0, 816, 0, false, 960, {1, 1000, 998}},
      {"line length 0", kUa04m, 10000, 0, 0, false, 960, {1, 1000, 998}},
      {"lines past 32 bits", kUa04m, 0xFFFFFFFFu, 1, 0, false, 960, {1, 1000, 998}},
      {"a long exposure at L 25", kUa04m, 0xFFFFFFFFu, 25, 0, false, 960, {4227965805u, 4227965813u, 8}},
  };
  // The last four rows are the edges. A zero time, a zero line length and a count past 32 bits all
  // end at one line, {1, 1000, 998}; 0xFFFFFFFF us at L 25 still fits in 32 bits and keeps its
  // full count.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Exposure3054(c.model, c.t, c.l, c.index, c.skip, c.h), c.want);
  }
  // 0xFFFFFFF8 + 8 would wrap to 0 in 32 bits; the frame must stop at the cap in the last argument
  // instead.
  EXPECT_EQ(CountBackFromLastLine(0xFFFFFFF8u, 1000, 993, 8, 8, 0xFFFFFFFFu), (ShutterTiming{0xFFFFFFF8u, 0xFFFFFFFFu, 8}));
  EXPECT_EQ(PairsOf(ShutterList3054(0x12345)),
            (Pairs{{0x3001, 1}, {0x3020, 0x45}, {0x3021, 0x23}, {0x3022, 1}, {0x3001, 0}}));
}

// The code counts tenths of a decibel above gain 100, cut to a whole number: 200 is 6.02 dB and
// gives 60, 5000 is 33.98 dB and gives 339, sent as 0x53 and 1. Gain 0 must give code 0, as it has
// no logarithm.
TEST(Chip3054Arithmetic, GainCodes) {
  EXPECT_EQ(PairsOf(GainList3054(200)), (Pairs{{0x3001, 1}, {0x3014, 60}, {0x3015, 0}, {0x3001, 0}}));
  EXPECT_EQ(PairsOf(GainList3054(1000)), (Pairs{{0x3001, 1}, {0x3014, 200}, {0x3015, 0}, {0x3001, 0}}));
  EXPECT_EQ(PairsOf(GainList3054(5000)), (Pairs{{0x3001, 1}, {0x3014, 0x53}, {0x3015, 1}, {0x3001, 0}}));
  EXPECT_EQ(PairsOf(GainList3054(0)), (Pairs{{0x3001, 1}, {0x3014, 0}, {0x3015, 0}, {0x3001, 0}}));
}

// The rows pin the order of the steps: formula, rounding down to a multiple of 4, floor, then
// doubling. Levels past 2 are rows of their own, since on USB 2 they do not give the level 2
// value: Ua04 gets 408 at level 7.
TEST(Chip3054Arithmetic, LineLengths) {
  const struct {
    Model3054 model;
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool skip, deep;
    uint32_t width, want;
  } cases[] = {
      {kUa04m, 0, true, 0, false, false, 1280, 816},    // 1280 / 4 + 496
      {kUa04m, 2, true, 0, false, false, 1280, 408},    // 320 + 88
      {kUa04m, 2, true, 0, false, false, 320, 360},     // 168 raised to 360
      {kUa04m, 1, true, 0, false, false, 1004, 468},    // 251 + 220 = 471, low bits cleared
      {kUa04m, 2, true, 1, false, false, 640, 180},     // no floor at index 1
      {kUa04m, 0, true, 1, true, false, 640, 720},
      {kUa04m, 0, false, 0, false, true, 1280, 3840},   // trunc(1280 x 1.21 + 372) doubled
      {kUa04m, 0, false, 0, false, false, 1280, 1920},
      {kUa04m, 2, false, 1, true, true, 640, 864},
      {kUa04m, 2, false, 1, false, true, 640, 216},     // binned: never doubled
      {kUa04m, 7, false, 0, false, true, 1280, 408},    // "other" never doubled on Ua04
      {kUa05m, 0, true, 0, false, false, 1280, 976},
      {kUa05m, 2, true, 1, false, true, 640, 224},
      {kUa05m, 0, false, 0, false, true, 1280, 8400},
      {kUa05m, 2, false, 1, false, false, 640, 960},
      {kUa05m, 9, false, 1, false, true, 640, 816},     // "other" doubled on USB 2
      {kUa05m, 9, true, 1, false, true, 640, 408},
      {kUa04m, 0, true, 0, false, false, 0, 496},       // width 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.model) << " level " << c.level << " usb3 " << c.usb3 << " index "
                                    << int(c.index) << " skip " << c.skip << " deep " << c.deep << " w " << c.width);
    EXPECT_EQ(LineLength3054(c.model, c.level, c.usb3, c.index, c.skip, c.deep, c.width), c.want);
  }
}

// The sensor takes the rows before the columns, each as a start and a size, low byte first. The
// sizes carry 16 extra: 960 + 16 = 0x3D0 and 1280 + 16 = 0x510.
TEST(Chip3054Arithmetic, WindowsAndReadoutWords) {
  EXPECT_EQ(PairsOf(SensorWindow3054(1280, 960, 0x104, 0x203)),
            (Pairs{{0x3038, 0x03}, {0x3039, 2}, {0x303A, 0xD0}, {0x303B, 3}, {0x303C, 0x04}, {0x303D, 1},
                   {0x303E, 0x10}, {0x303F, 5}}));
  // The width goes out in quarters, 1280 as 320 and 320 as 80, while the height goes out whole.
  EXPECT_EQ(PairsOf(CameraWindow3054(1280, 960, 100, 100, 0)), (Pairs{{0xA200, 320}, {0xA400, 960}, {0xA600, 2}, {0xA800, 22}}));
  EXPECT_EQ(PairsOf(CameraWindow3054(320, 120, 100, 30, 1)), (Pairs{{0xA200, 80}, {0xA400, 120}, {0xA600, 27}, {0xA800, 42}}));

  // The flag picks 0x33 over 0x22 in 0x3006 at index 1 and has no effect on that register at index
  // 0. On Ua04 0x3005 follows the flag; on Ua05 it stays 0. An index past 1 gives an empty list,
  // so nothing would be sent.
  EXPECT_EQ(PairsOf(ReadoutSensorList3054(kUa04m, 0, true)), (Pairs{{0x3005, 1}, {0x3006, 0}, {0x3007, 0x40}, {0x3009, 0x11}}));
  EXPECT_EQ(PairsOf(ReadoutSensorList3054(kUa04m, 1, true)), (Pairs{{0x3005, 1}, {0x3006, 0x33}, {0x3007, 0}, {0x3009, 0x10}}));
  EXPECT_EQ(PairsOf(ReadoutSensorList3054(kUa04m, 1, false)), (Pairs{{0x3005, 0}, {0x3006, 0x22}, {0x3007, 0}, {0x3009, 0x11}}));
  EXPECT_EQ(PairsOf(ReadoutSensorList3054(kUa05m, 0, false)), (Pairs{{0x3005, 0}, {0x3006, 0}, {0x3007, 0x40}, {0x3009, 0x10}}));
  EXPECT_EQ(PairsOf(ReadoutSensorList3054(kUa05m, 1, true)), (Pairs{{0x3005, 0}, {0x3006, 0x33}, {0x3007, 0}, {0x3009, 0x10}}));
  EXPECT_TRUE(PairsOf(ReadoutSensorList3054(kUa05m, 2, false)).empty());

  // Version 0x0500 is the threshold at index 1: 0x2000 is 1 from there and 0 at 0x04FF. Only
  // Ua04's list then adds 0x5200.
  EXPECT_EQ(PairsOf(ReadoutCameraList3054(kUa04m, 0, true, 0x0600)), (Pairs{{0x2000, 0}, {0x4000, 0}, {0x5000, 1000}}));
  EXPECT_EQ(PairsOf(ReadoutCameraList3054(kUa04m, 1, true, 0x0500)),
            (Pairs{{0x2000, 1}, {0x4000, 0}, {0x5000, 1000}, {0x5200, 1}}));
  EXPECT_EQ(PairsOf(ReadoutCameraList3054(kUa04m, 1, true, 0x04FF)), (Pairs{{0x2000, 0}, {0x4000, 0}, {0x5000, 1000}}));
  EXPECT_EQ(PairsOf(ReadoutCameraList3054(kUa05m, 1, false, 0x0500)), (Pairs{{0x2000, 1}, {0x4000, 0}, {0x5000, 1000}}));
  EXPECT_TRUE(PairsOf(ReadoutCameraList3054(kUa05m, 2, false, 0x0500)).empty());
}

// Left and top snap down and right and bottom snap up, to 4 columns and 2 rows, so the result
// covers the region asked for. At index 0 it then grows to at least 320 x 120, away from the frame
// edge it touches: right edge 1280 gives left 960.
TEST(Chip3054Arithmetic, RegionsGrowWhereThereIsRoom) {
  const struct {
    const char* name;
    RoiRect in;
    uint8_t index;
    RoiRect want;
  } cases[] = {
      {"all zero", {0, 0, 0, 0}, 0, {0, 0, 1280, 960}},
      {"100 x 50 at the right edge", {1180, 0, 1280, 50}, 0, {960, 0, 1280, 120}},
      {"100 x 50 at the bottom", {0, 910, 100, 960}, 0, {0, 840, 320, 960}},
      {"odd edges snapped", {5, 3, 401, 201}, 0, {4, 2, 404, 202}},
      {"index 1 only snaps", {5, 3, 101, 51}, 1, {4, 2, 104, 52}},
      {"index 1 all zero stays", {0, 0, 0, 0}, 1, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AlignRoi3054(c.in, c.index), c.want);
  }
}

// The longer trailer belongs to versions 0x0500 to 0x0FFF only; the cases sit on both sides of
// each limit.
TEST(Chip3054Arithmetic, TrailersAndStartTables) {
  const struct {
    uint16_t version;
    uint32_t want;
  } cases[] = {{0, 4}, {0x04FF, 4}, {0x0500, 12}, {0x0FFF, 12}, {0x1000, 4}, {0xFFFF, 4}};
  for (const auto& c : cases) EXPECT_EQ(TrailerLength3054(c.version), c.want) << std::hex << c.version;

  // The lists are flat address and value pairs, so even places hold addresses and odd places
  // values: 82 entries are 41 pairs, the last one 0xFFFF with 10. The models are told apart here
  // by the values at 73 and 77 and by the first value of the second list.
  for (Model3054 m : {kUa04m, kUa05m}) {
    const auto s1 = StartList1Of3054(m);
    ASSERT_EQ(s1.size(), 82u);
    EXPECT_EQ(s1[0], 0x300F);
    EXPECT_EQ(s1[73], m == kUa04m ? 0x2C : 0x20);  // 0x305C
    EXPECT_EQ(s1[77], m == kUa04m ? 0x2C : 0x20);  // 0x305E
    EXPECT_EQ(s1[80], 0xFFFF);
    EXPECT_EQ(s1[81], 10);
    const auto s2 = StartList2Of3054(m);
    ASSERT_EQ(s2.size(), 8u);
    EXPECT_EQ(s2[1], m == kUa04m ? 0xE1 : 0xE0);
    EXPECT_EQ(s2[2], 0x3054);
    EXPECT_EQ(s2[3], 0x67);
  }
}

}  // namespace
}  // namespace ostrel::models::uncooled_a
