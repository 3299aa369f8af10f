/*
 * Pins the arithmetic of two sensor rows, kRowC1 and kRowC2, and a few device conversions against
 * fixed numbers. The functions under test turn plain values into numbers or register lists, so no
 * camera is needed. Whole lists are compared in order, so moving a write out of its hold bracket
 * fails as surely as a wrong value.
 */
#include "models/common/family_c_timing.h"

#include <gtest/gtest.h>

#include "models/frame/raw_frame.h"

namespace ostrel {
namespace {

TEST(FamilyCExposure, LinesFrameLengthAndShutter) {
  struct Case {
    const char* what;
    const CmosRow& row;
    uint32_t t, line_length, height;
    LineTiming expected;
  };
  const Case cases[] = {
      {"C1 10 ms", kRowC1, 10000, 2600, 1200, {104, 1320, 1216}},
      {"C1 200 ms: longer than the frame", kRowC1, 200000, 2600, 1200, {2077, 2087, 10}},
      {"C2 10 ms", kRowC2, 10000, 2800, 544, {265, 590, 325}},
      {"C1 1 us rounds to no line: one", kRowC1, 1, 2600, 1200, {1, 1320, 1319}},
      {"C2 line length 0", kRowC2, 10000, 0, 544, {1, 590, 589}},
      // 1000 s at line length 1340: t x 27 needs 64 bits.
      {"C1 1000 s", kRowC1, 1000000000, 1340, 1200, {20149254, 20149264, 10}},
  };
  // For C1, 10000 us x 27 / 2600 is 103.8, rounded to 104 lines; the frame is 1200 + 120 = 1320
  // and the shutter 1320 - 104 = 1216. An exposure longer than that stretches the frame to lines +
  // 10, leaving the shutter at 10.
  for (const Case& c : cases) {
    const uint32_t lines = CmosExposureLines(c.row, c.t, c.line_length);
    EXPECT_EQ(CmosFrameLength(c.row, lines, c.height), c.expected) << c.what;
  }
}

TEST(FamilyCExposure, FrameLengthGroupsThroughTheSensorWindow) {
  const LineTiming timing{104, 1320, 1216};
  // C1: hold 0x020C, shutter 0x029A/0x029B; 1216 = 0x04C0.
  const FpgaPairs c1 = {0x1002, 0x0C01, 0x1002, 0x9AC0, 0x1002, 0x9B04, 0x4000, 0,
                        0x5000, 1320,   0x1002, 0x0C00};
  EXPECT_EQ(CmosFrameLengthPairs(kRowC1, timing), c1);
  // C2: hold 0x0208, three shutter bytes from 0x028D.
  const FpgaPairs c2 = {0x1002, 0x0801, 0x1002, 0x8DC0, 0x1002, 0x8E04, 0x1002, 0x8F00,
                        0x4000, 0,      0x5000, 1320,   0x1002, 0x0800};
  EXPECT_EQ(CmosFrameLengthPairs(kRowC2, timing), c2);
}

TEST(FamilyCGain, TenthsOfADecibel) {
  const FpgaPairs unity = {0x1002, 0x0C01, 0x1004, 0x0400, 0x1004, 0x0500, 0x1002, 0x0C00};
  EXPECT_EQ(CmosGainPairs(kRowC1, 100), unity);
  const FpgaPairs doubled = {0x1002, 0x0C01, 0x1004, 0x0400 | 60, 0x1004, 0x0500, 0x1002, 0x0C00};
  EXPECT_EQ(CmosGainPairs(kRowC1, 200), doubled);
  // 0.1 dB steps above 255 set bit 8 (0x0405): 1000 % = 200, 5000 % = 339.
  EXPECT_EQ(CmosGainPairs(kRowC2, 5000)[3], 0x0400 | (339 & 0xFF));
  // 5000 % is 33.98 dB, cut rather than rounded to 339 steps. 339 is 0x153: 0x53 goes in the low
  // byte and the remaining bit makes this word 0x0501.
  EXPECT_EQ(CmosGainPairs(kRowC2, 5000)[5], 0x0501);
}

TEST(FamilyCSpeed, LineLengthByLevelAndDepth) {
  EXPECT_EQ(CmosLineLength(kRowC1, 1, true), 4000u);
  EXPECT_EQ(CmosLineLength(kRowC1, 0, false), 2600u);
  EXPECT_EQ(CmosLineLength(kRowC1, 7, false), 2400u);
  EXPECT_EQ(CmosLineLength(kRowC2, 2, false), 1400u);
  EXPECT_EQ(CmosLineLength(kRowC2, 9, true), 6800u);
}

TEST(FamilyCDevice, TemperatureGuidePulseAndSampleOrder) {
  // The two words join to raw 0x2BC = 700, read as 33.5 degrees; a higher raw value means a colder
  // sensor.
  EXPECT_EQ(CmosTemperatureTenths(0x0002, 0xBC), 335);
  EXPECT_EQ(CmosTemperatureTenths(0x0003, 0x20), 31);  // raw 800: 3.1 degrees
  EXPECT_EQ(GuidePulseRequest(0, 100, true), (GuideRequest{0x82, 6, 20}));
  EXPECT_EQ(GuidePulseRequest(3, 100, false), (GuideRequest{0x85, 3, 10}));
  uint8_t samples[] = {0x12, 0x34, 0xFF, 0x0F};
  RotateSamples12(samples, 2);
  // The bytes form 0x3412 little-endian, and a rotation left by four bits gives 0x4123.
  EXPECT_EQ(samples[0] | samples[1] << 8, 0x4123);
  EXPECT_EQ(samples[2] | samples[3] << 8, 0xFFF0);
}

}  // namespace
}  // namespace ostrel
