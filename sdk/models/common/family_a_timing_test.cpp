/*
 * Checks the exposure, register-list and frame-memory computations against fixed expected numbers,
 * with no hardware involved. The shared exposure scheme runs from a table of cases, while the rows
 * with their own formulas are checked one call at a time. Inputs are picked around the branches:
 * exposures inside and beyond the frame, minimum line counts, a zero line period and stretched
 * line lengths. LineTiming and HwTriple values are compared whole, so one wrong member fails the
 * check.
 */
#include "models/common/family_a_timing.h"

#include <gtest/gtest.h>

namespace ostrel {
namespace {

// Covers both rounding modes, the binned and HDR frame-length choices and both CountBack branches.
TEST(FamilyAExposure, SharedScheme) {
  struct Case {
    const char* what;
    const SonyExposureRule& rule;
    uint32_t t, line_period, height;
    bool binned, hdr;
    LineTiming expected;
  };
  // Expected values are lines, frame length, shutter. For A7 binned HDR, 10000 x 24 / 500 is 480
  // lines, the frame is 4 x 540 + 360 = 2520 and the shutter 2520 - 480 = 2040. For A1 at 1 us the
  // division gives 0, so the minimum of 2 lines applies, and a line period of 0 ends the same way.
  // A9 binned has a per-height factor of 0, so its 2250 doesn't depend on the height.
  const Case cases[] = {
      {"A1 100 ms: longer than the frame", kExposureA1, 100000, 450, 3536, false, false, {11111, 11119, 16}},
      {"A1 1 ms: inside the frame", kExposureA1, 1000, 450, 3536, false, false, {111, 3940, 3829}},
      // 1000 s: t x K = 5e10 needs 64 bits.
      {"A1 1000 s", kExposureA1, 1000000000, 450, 3536, false, false, {111111111, 111111119, 16}},
      {"A1 HDR frame length", kExposureA1, 1000, 450, 3536, false, true, {111, 7880, 7769}},
      {"A1 shortest exposure", kExposureA1, 1, 450, 3536, false, false, {2, 3940, 3938}},
      {"A1 line period 0", kExposureA1, 1000, 0, 3536, false, false, {2, 3940, 3938}},
      {"A7 1000 s at line period 205", kExposureA7, 1000000000, 205, 1130, false, false,
       {117073171, 117073179, 16}},
      {"A7 binned HDR", kExposureA7, 10000, 500, 540, true, true, {480, 2520, 2040}},
      {"A8 floating rounding", kExposureA8, 1000, 820, 1560, false, false, {91, 1630, 1539}},
      {"A8 long in HDR", kExposureA8, 1000000, 820, 1560, false, true, {90549, 90557, 16}},
      {"A9 binned: fixed frame length", kExposureA9, 1000, 300, 1080, true, false, {80, 2250, 2170}},
      {"A9 minimum of one line", kExposureA9, 1, 2000, 2160, false, false, {1, 2250, 2249}},
  };
  for (const Case& c : cases) {
    // The case text is printed on failure, since the line number is the same for all rows.
    EXPECT_EQ(SonyExposure(c.rule, c.t, c.line_period, c.height, c.binned, c.hdr), c.expected) << c.what;
  }
}

TEST(FamilyAExposure, RegisterListOrder) {
  // The frame length needs more than 16 bits, so both halves are non-zero; the shutter of 16
  // leaves 0x3051 at 0.
  const LineTiming timing{111111111, 111111119, 16};
  const std::vector<HwTriple> a1 = {
      {kTargetFpga, 0x0500, 111111119 >> 16}, {kTargetFpga, 0x0600, 111111119 & 0xFFFF},
      {kTargetSensor34, 0x3001, 1},           {kTargetSensor34, 0x3050, 16},
      {kTargetSensor34, 0x3051, 0},           {kTargetSensor34, 0x3052, 0},
      {kTargetSensor34, 0x3001, 0}};
  // Compares the complete list, so a changed order or an extra write fails as well.
  EXPECT_EQ(SonyExposureList(kExposureA1, timing).triples(), a1);
  // A9 sends the sensor rows first.
  const std::vector<HwTriple> a9(SonyExposureList(kExposureA9, timing).triples());
  EXPECT_EQ(a9.front(), (HwTriple{kTargetSensor34, 0x3001, 1}));
  // The low half of the frame length comes last only when the FPGA writes follow the sensor
  // writes.
  EXPECT_EQ(a9.back(), (HwTriple{kTargetFpga, 0x0600, 111111119 & 0xFFFF}));
}

TEST(FamilyAExposure, OtherRows) {
  // A2 index 3 (2048 x 1080), 10 ms, line period 1200.
  EXPECT_EQ(ExposureA2(10000, 1200, 3, 2048, 1080), (LineTiming{400, 1252, 852}));
  // Index 0 takes the window width + 172.
  EXPECT_EQ(ExposureA2(10000, 1200, 0, 8256, 5616).frame_length, 8256 + kA2Index0WidthPad);
  // 1000000 x 48 / 1200 is 40000 lines, far over the fixed 1182, so the frame becomes 40000 + 12
  // and the shutter is the row's 7.
  EXPECT_EQ(ExposureA2(1000000, 1200, 4, 1360, 720), (LineTiming{40000, 40012, 7}));
  // A3 at 1 ms, line period 880, base 2200; and the binned index.
  EXPECT_EQ(ExposureA3(1000, 880, 0, 2200), (LineTiming{57, 2256, 2199}));
  // The same 57 lines as for index 0, but the frame is 1156 and the base of 1100 plays no part.
  EXPECT_EQ(ExposureA3(1000, 880, 1, 1100), (LineTiming{57, 1156, 1099}));
  // (99995 x 50 + 440) / 880 gives 5682 lines, above 1141, so the margin of 14 is added and is
  // also the shutter.
  EXPECT_EQ(ExposureA3(100000, 880, 1, 1100), (LineTiming{5682, 5696, 14}));
  // 3 us is below the 5 us that ExposureA3 subtracts, so this guards against an unsigned wrap.
  EXPECT_EQ(ExposureA3(3, 880, 0, 2200).lines, 1u);
  // A4 before FPGA version 1064 (K 50.3226) and after (K 50).
  EXPECT_EQ(ExposureA4(10000, 900, 1000, 2160, false, false), (LineTiming{559, 2280, 1721}));
  // 500000 / 900 is 555.56 and rounds up to 556; 1064 is the first version that uses K 50.
  EXPECT_EQ(ExposureA4(10000, 900, 1064, 2160, false, false).lines, 556u);
  // HDR changes the long shutter to 16 while the margin stays 6, hence 555556 + 6 = 555562.
  EXPECT_EQ(ExposureA4(10000000, 900, 1064, 2160, false, true), (LineTiming{555556, 555562, 16}));
}

TEST(FamilyAExposure, LineLengthStretchForLongExposures) {
  // A5 at 60 s with line length 730: n halves three times while the line doubles.
  const StretchedTiming a5 = ExposureA5(60000000, 730, 2160, false);
  // 6102740 lines become 3051370, 1525685 and then 762842, where the odd count drops half a line.
  // The frame adds 8.
  EXPECT_EQ(a5.timing, (LineTiming{762842, 762850, 8}));
  EXPECT_EQ(a5.line_length, 5840u);
  // 742.5 / 730 rounds to one line, which is raised to 2.
  EXPECT_EQ(ExposureA5(10, 730, 2160, false).timing, (LineTiming{2, 2250, 2248}));
  // Binned mode uses a fixed 2250 lines instead of height + 90.
  EXPECT_EQ(ExposureA5(10000, 1652, 1080, true).timing, (LineTiming{449, 2250, 1801}));
  // A6: 15 s (its bound) at line length 568 stretches once.
  const StretchedTiming a6 = ExposureA6(15000000, 568, 2, 1216);
  EXPECT_EQ(a6.line_length, 1136u);
  // 1080000000 / 568 gives 1901408 lines, halved once to 950704.
  EXPECT_EQ(a6.timing, (LineTiming{950704, 950708, 11}));
  // 72000 / 2320 is cut to 31, and the frame is 3648 + 145.
  EXPECT_EQ(ExposureA6(1000, 2320, 0, 3648).timing, (LineTiming{31, 3793, 3762}));
}

TEST(FamilyARing, SlotDepthAndPacking) {
  const DdrRing ring = RingOf(1920, 1080, false);
  // One byte per pixel, 2073600, plus 4096.
  EXPECT_EQ(ring.slot_bytes, 2077696u);
  EXPECT_EQ(ring.depth, 245);
  const std::vector<HwTriple> list = RingList(1920, 1080, false, false).triples();
  // A fatal check, because the lines below index the list up to 7.
  ASSERT_EQ(list.size(), 8u);
  EXPECT_EQ(list[0], (HwTriple{kTargetFpga, 0xB600, 245}));
  // 2077696 is 31 x 65536 + 0xB400, split over this entry and the next.
  EXPECT_EQ(list[1], (HwTriple{kTargetFpga, 0xB800, 0xB400}));
  EXPECT_EQ(list[2], (HwTriple{kTargetFpga, 0xBA00, 31}));
  // The product is 509035520, so 32 bits hold it.
  const uint32_t ring_bytes = 2077696u * 245u;
  EXPECT_EQ(list[3].value, ring_bytes & 0xFFFF);
  EXPECT_EQ(list[4].value, ring_bytes >> 16);
  // c = 2073600 / 16 + 4 = 129604: 129604 mod 64 = 4, 129604 / 64 = 2025.
  EXPECT_EQ(list[5].value, 4 << 8);
  EXPECT_EQ(list[6].value, 2025);
  // The quotient 2025 fits in 16 bits, so its high word is 0.
  EXPECT_EQ(list[7].value, 0);
  // Real time: no ring depth.
  EXPECT_EQ(RingList(1920, 1080, false, true).triples()[0].value, 0);
  // High depth: twice the bytes, half the depth.
  EXPECT_EQ(RingOf(1920, 1080, true).depth, 512000000 / (2 * 2073600 + 4096) - 1);
  // A4 with a position receiver pads the packing by 8.
  EXPECT_EQ(RingList(1920, 1080, false, false, 8, true).triples()[5].value, 8 << 8);
}

}  // namespace
}  // namespace ostrel
