// The 2992 x 3000 arithmetic against the cameras' numbers: exposure into lines, frame
// length and shutter start by readout (with line length 0 and the frame stretched to the
// exposure), the lines of 30 ms with line length 0, line lengths by speed, link, depth
// and low noise, gain codes with their floor, the region rule, burst counts in and out
// of the long-exposure state and the trailer's clock by FPGA version.
#include <gtest/gtest.h>

#include <cstdint>

#include "models/cooled_b/family_2992_io.h"
#include "models/frame/gain_codes.h"
#include "models/frame/raw_frame.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

using namespace cooled_c;
using ostrel::testing::Rows;
using ostrel::testing::RowsOf;

TEST(Sensor2992IoArithmetic, ExposureIntoLinesFrameAndShutterStart) {
  struct Case {
    uint32_t t, line, height;
    uint8_t index;
    bool low_noise;
    uint32_t lines, frame, shutter, margin;
    bool long_frame;
  };
  const Case cases[] = {
      {10000, 1180, 3000, 0, false, 610, 3048, 1219, 2438, false},  // (V - g) / 2
      {10000, 1180, 3000, 0, true, 610, 3048, 2438, 2438, false},   // low noise: V - g
      {10000, 750, 1500, 1, false, 960, 1548, 588, 588, false},     // 2 x 2: V - g
      {10000, 376, 998, 2, false, 1915, 1918, 3, 3, true},          // past the frame: V = g + 3
      {100000, 376, 998, 2, false, 19149, 19152, 3, 3, true},
      {0, 1180, 3000, 0, false, 1, 3048, 1523, 3047, false},        // 0 lines count as 1
      {10000, 0, 3000, 0, false, 1, 3048, 1523, 3047, false},       // line length 0: one line
      {10000, 0, 0, 1, false, 1, 48, 47, 47, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.t << " us at " << c.line << ", index " << int(c.index));
    const Lines2992 x = LinesOf2992(
        c.t, {.line_length = c.line, .window_height = c.height, .index = c.index, .low_noise = c.low_noise});
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.shutter, c.shutter);
    EXPECT_EQ(x.margin, c.margin);
    EXPECT_EQ(x.long_frame, c.long_frame);
  }
  // The frame stretches exactly when the lines reach V - 3, at every readout.
  for (const uint8_t index : {uint8_t(0), uint8_t(1), uint8_t(2)}) {
    const Lines2992Inputs in{.line_length = 72, .window_height = 1000, .index = index};
    const Lines2992 below = LinesOf2992(1044, in);  // g = 1044 = V - 4
    EXPECT_FALSE(below.long_frame);
    EXPECT_EQ(below.frame, 1048u);
    const Lines2992 at = LinesOf2992(1045, in);
    EXPECT_TRUE(at.long_frame);
    EXPECT_EQ(at.frame, 1048u);
    EXPECT_EQ(at.shutter, 3u);
  }
}

TEST(Sensor2992IoArithmetic, LinesOfThirtyMillisecondsWithoutALineLength) {
  const Exposure2992IoInputs in{.lines = {.line_length = 0, .window_height = 3000}, .version = 0x0501};
  const Exposure2992Io x = ExposureOf2992Io(10000, in);
  EXPECT_EQ(x.short_frame, 3048u);  // nothing to take off, no division by zero
  EXPECT_EQ(x.shutter_ticks, 0u);
  EXPECT_EQ(x.readout, 0u);
  // A frame shorter than 30 ms keeps its written bits: V - 2880 wraps.
  const Exposure2992Io wrapped = ExposureOf2992Io(10000, {.lines = {.line_length = 750, .window_height = 1500, .index = 1},
                                                          .version = 0x0501});
  EXPECT_EQ(wrapped.short_frame, uint32_t(1548 - 2880));
}

TEST(Sensor2992IoArithmetic, LineLengthsBySpeedLinkReadoutDepthAndLowNoise) {
  struct Case {
    uint16_t speed;
    uint8_t index;
    bool deep, low_noise, usb3, io_board;
    uint32_t line;
  };
  for (const Case& c : {Case{0, 0, true, true, true, true, 3560}, Case{0, 0, true, false, true, true, 2360},
                        Case{1, 0, false, true, true, true, 1152}, Case{2, 0, false, false, true, true, 590},
                        Case{1, 1, true, true, true, true, 1004}, Case{2, 1, false, false, true, true, 750},
                        Case{0, 2, true, false, true, true, 800}, Case{2, 2, false, false, true, true, 376},
                        Case{2, 2, false, false, true, false, 370}, Case{2, 2, true, false, true, false, 400},
                        Case{9, 0, false, false, true, true, 590},  // above 2 as 2
                        Case{0, 0, true, true, false, true, 28320}, Case{1, 0, false, false, false, true, 9480},
                        Case{2, 1, true, false, false, true, 7080}, Case{1, 2, false, true, false, true, 2972},
                        Case{2, 2, false, false, false, false, 2220}}) {
    EXPECT_EQ(LineLength2992(c.speed, c.index, c.deep, c.low_noise, c.usb3, c.io_board), c.line)
        << c.speed << " " << int(c.index) << " " << c.deep << c.low_noise << c.usb3 << c.io_board;
  }
}

TEST(Sensor2992IoArithmetic, GainCodesWithTheFloor) {
  struct Case {
    uint32_t gain;
    uint16_t code;
  };
  for (const Case& c : {Case{100, 0}, Case{200, 2048}, Case{10000, 4055}, Case{99, 0}, Case{0, 0}}) {
    EXPECT_EQ(GainCodeOf(kInverse12BitGain, c.gain), c.code) << c.gain;
  }
  EXPECT_EQ(RowsOf(GainList2992(10000)), (Rows{ostrel::testing::SensorRow(0x0030, 0xD7),
                                               ostrel::testing::SensorRow(0x0031, 0x0F)}));
  EXPECT_EQ(RowsOf(BlackLevelList2992(20, false)),
            (Rows{ostrel::testing::SensorRow(0x0040, 0x20), ostrel::testing::SensorRow(0x0041, 0x05),
                  ostrel::testing::SensorRow(0x0042, 0x20), ostrel::testing::SensorRow(0x0043, 0x05)}));
  EXPECT_EQ(RowsOf(BlackLevelList2992(0x3FFF, true))[1], ostrel::testing::SensorRow(0x0041, 0x3F));
}

TEST(Sensor2992IoArithmetic, RegionRule) {
  struct Case {
    RoiRect in;
    uint8_t index;
    RoiRect out;
  };
  for (const Case& c : {Case{{0, 0, 0, 10}, 0, {0, 0, 96, 24}},          // grows right and down
                        Case{{0, 0, 0, 0}, 1, {0, 0, 1488, 1500}},       // all zero: the readout
                        Case{{0, 0, 0, 0}, 2, {0, 0, 992, 998}},
                        Case{{2980, 2990, 2992, 3000}, 0, {2896, 2976, 2992, 3000}},  // grows left and up
                        Case{{17, 13, 200, 100}, 0, {16, 12, 208, 108}},  // 16 columns, 12 rows
                        Case{{5, 5, 100, 20}, 1, {0, 0, 112, 24}}}) {
    EXPECT_EQ(AlignRoi2992(c.in, c.index), c.out) << c.in.left << " " << c.in.top << " " << c.in.right;
  }
}

TEST(Sensor2992IoArithmetic, BurstCountsAndTrailerClock) {
  EXPECT_EQ(RowsOf(LongBurstList(3, false)), (Rows{{0xEC0E, 0}, {0xEC03, 3}}));
  EXPECT_EQ(RowsOf(LongBurstList(3, true)), (Rows{{0xEC0E, 0}, {0xEC03, 5}}));
  EXPECT_EQ(RowsOf(LongBurstList(0x8001, true)), (Rows{{0xEC0E, 1}, {0xEC03, 1}}));
  for (const Sensor2992IoRow* row : {&kTB14, &kTB15}) {
    EXPECT_EQ(TrailerPlan(row->frame.trailer, 0x0420).trailer->divisor, 180.0);
    EXPECT_EQ(TrailerPlan(row->frame.trailer, 0x0421).trailer->divisor, 150.0);
    EXPECT_EQ(TrailerPlan(row->frame.trailer, 0x0421).trailer->length, 68u);
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_b
