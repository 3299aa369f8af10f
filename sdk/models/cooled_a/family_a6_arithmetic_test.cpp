// The 4128 x 2808 cooled camera's fourth board revision against worked numbers:
// exposure by mode (lines, frame length, shutter), gain codes, line length and the
// sensor's own line value, the windows of the full-frame and binned modes, the frame
// memory, region alignment, black level and the tables' known rows.
#include "models/common/family_a6.h"

#include <gtest/gtest.h>

#include <vector>

#include "models/common/composed_table.h"

namespace ostrel::models::cooled_a {
namespace {

constexpr HwTriple Sensor(uint16_t reg, uint16_t value) { return {kTargetSensorA6, reg, value}; }
constexpr HwTriple Fpga(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }

// Returns the first row that matches and ignores the target, so it suits registers written once
// per list. For 0x302B, which the hold lists write twice, it would give the opening 1.
uint32_t ValueIn(const HwList& list, uint16_t reg) {
  for (const HwTriple& t : list.triples()) {
    if (t.reg == reg) return t.value;
  }
  // ADD_FAILURE records the failure but lets the test run on. The 0 returned for an absent row can
  // therefore satisfy a check that expects 0, yet the test still fails.
  ADD_FAILURE() << "no row for " << std::hex << reg;
  return 0;
}

// The expected line counts equal time x 48 / line length, rounded to nearest: 10000 x 48 / 3900 =
// 123.08 gives 123, and 119110 us gives 1465.97, so 1466. For short exposures the frame keeps its
// minimum length and the shutter is frame minus lines, 1479 - 123 = 1356. For long ones the frame
// grows instead.
TEST(FamilyA6Rev4Exposure, LawTable) {
  struct Case {
    const char* what;
    uint32_t t, line;
    uint8_t mode;
    uint32_t height;
    uint32_t lines, frame, shutter;
  };
  // The two boundary rows show that the shutter jumps. At 1466 lines it is 1479 - 1466 = 13; one
  // line more gives 1467 + 12 = 1479, the same frame, but the shutter drops straight to the floor
  // of 5. The 3600 s row also needs 64-bit arithmetic, as 3600000000 x 48 does not fit in 32 bits.
  const Case cases[] = {
      {"mode 0, 10 ms", 10000, 3900, 0, 2808, 123, 1479, 1356},
      {"mode 0, 10 s", 10000000, 3900, 0, 2808, 123077, 123089, 5},
      // From n = F - 12 on the frame is n + 12 and the shutter the mode's floor.
      {"mode 0, n = F - 13", 119110, 3900, 0, 2808, 1466, 1479, 13},
      {"mode 0, n = F - 12", 119194, 3900, 0, 2808, 1467, 1479, 5},
      {"mode 1", 10000, 2480, 1, 2160, 194, 1130, 936},
      {"mode 1, long", 1000000, 2480, 1, 2160, 19355, 19367, 5},
      {"mode 2", 1000, 720, 2, 1080, 67, 1252, 1185},
      {"mode 2, long", 100000, 720, 2, 1080, 6667, 6679, 7},
      {"mode 3", 1000, 520, 3, 720, 92, 1182, 1090},
      // 3600 s at the longest line: the 32-bit frame length of the FPGA.
      {"3600 s", 3600000000u, 63000, 0, 2808, 2742857, 2742869, 5},
      // Zero-divisor rule: no line length yet, and no time at all, is the minimum.
      {"line 0", 10000, 0, 0, 2808, 4, 1479, 1475},
      {"time 0", 0, 3900, 0, 2808, 4, 1479, 1475},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LineTiming r = A6Rev4ExposureOf(c.t, c.line, c.mode, c.height);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.frame_length, c.frame);
    EXPECT_EQ(r.shutter, c.shutter);
  }
}

// The line count appears in no row; only the frame length and shutter are sent. 123089 is 0x1E0D1,
// so 0x0500 takes the high half 0x0001 and 0x0600 the low half 0xE0D1. The shutter goes low byte
// first, between the 0x302B = 1 and 0x302B = 0 rows.
TEST(FamilyA6Rev4Exposure, RowsWithoutTheMultiplierBranch) {
  EXPECT_EQ(A6Rev4ExposureList({.lines = 123077, .frame_length = 123089, .shutter = 5}).triples(),
            (std::vector<HwTriple>{Sensor(0x300E, 0), Sensor(0x300F, 0), Sensor(0x302B, 1), Sensor(0x302C, 5),
                                   Sensor(0x302D, 0), Sensor(0x302B, 0), Fpga(0x0500, 0x0001),
                                   Fpga(0x0600, 0xE0D1)}));
}

// The codes fit 2048 - 204800 / percent with the fraction dropped, after any doubling of the
// percentage. 300 % at conversion gain 1 counts as 600 %: 2048 - 341.33 = 1706.67, giving 1706 or
// 0x6AA. Below 100 % that formula would go negative, and 0 % would divide by zero, hence the clamp
// to code 0.
TEST(FamilyA6Rev4Gain, CodeDoubledAtHighConversionGain) {
  struct Case {
    uint16_t percent;
    int32_t cg;
    uint16_t code;
  };
  for (const Case& c : {Case{200, 0, 0x400}, Case{300, 1, 0x6AA}, Case{100, 0, 0}, Case{100, 2, 0x400},
                        Case{400, 0, 0x600},
                        // Below unity (and 0) the code is that of unity.
                        Case{50, 0, 0}, Case{0, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.percent << " % cg " << c.cg);
    EXPECT_EQ(A6Rev4GainCode(c.percent, c.cg), c.code);
  }
  // Four rows inside the register hold; never a coarse step row.
  EXPECT_EQ(A6Rev4GainList(0x6AA).triples(),
            (std::vector<HwTriple>{Sensor(0x302B, 1), Sensor(0x300A, 0xAA), Sensor(0x300B, 0x06), Sensor(0x302B, 0)}));
}

TEST(FamilyA6Speed, LineLengthAndTheSensorsLine) {
  struct Case {
    uint16_t level;
    uint8_t mode;
    bool deep, usb3;
    uint32_t line, sensor;
  };
  // In modes 0 and 1 the sensor's value depends on depth alone: 1280 at 8 bits and 2500 in high
  // depth, whatever the line length. Mode 2 passes the line length through unchanged, and mode 3
  // has values of its own, such as 540 for a line of 810.
  for (const Case& c : {Case{0, 0, false, true, 3900, 1280}, Case{0, 0, true, true, 7800, 2500},
                        Case{2, 0, false, false, 12000, 1280}, Case{1, 1, true, true, 3300, 2500},
                        Case{0, 1, false, false, 25500, 1280}, Case{0, 2, false, true, 2400, 2400},
                        Case{2, 2, true, false, 6600, 6600}, Case{1, 3, false, true, 810, 540},
                        Case{0, 3, true, false, 6400, 960}, Case{3, 0, false, true, 736, 1280}}) {
    SCOPED_TRACE(::testing::Message() << "speed " << c.level << " mode " << int(c.mode) << " deep " << c.deep
                                      << " usb3 " << c.usb3);
    const uint32_t line = A6LineLength(c.level, c.mode, c.deep, c.usb3);
    EXPECT_EQ(line, c.line);
    EXPECT_EQ(A6Rev4SensorLine(c.mode, c.deep, line), c.sensor);
  }
  // 1280 is 0x0500, so each of the three register pairs gets low byte 0x00 and then high byte
  // 0x05.
  EXPECT_EQ(A6Rev4SensorLineList(1280).triples(),
            (std::vector<HwTriple>{Sensor(0x302B, 1), Sensor(0x3084, 0x00), Sensor(0x3085, 0x05), Sensor(0x3086, 0x00),
                                   Sensor(0x3087, 0x05), Sensor(0x30AC, 0x00), Sensor(0x30AD, 0x05),
                                   Sensor(0x302B, 0)}));
}

// The FPGA takes the width in units of four columns: 3616 / 4 = 904 = 0x388. In mode 0 the sensor
// rows carry the position, with x = 256 in 0x3034/0x3035 and y / 2 = 64 in 0x30DE/0x30DF. In mode
// 2 the FPGA offsets carry it instead: 256 / 4 + 4 = 0x44 and 128 + 10 = 0x8A.
TEST(FamilyA6Rev4Window, FullFrameAndBinnedModes) {
  // Mode 0, 3616 x 2552 at (256, 128).
  EXPECT_EQ(A6Rev4WindowList(3616, 2552, 256, 128, 0).triples(),
            (std::vector<HwTriple>{Sensor(0x3034, 0x00), Sensor(0x3035, 0x01), Sensor(0x3036, 0x30),
                                   Sensor(0x3037, 0x01), Sensor(0x3038, 0xA8), Sensor(0x3039, 0x0F),
                                   Sensor(0x30DD, 0x01), Sensor(0x30E0, 0x21), Sensor(0x30E1, 0x00),
                                   Sensor(0x30DE, 0x40), Sensor(0x30DF, 0x00), Sensor(0x30E2, 0x00),
                                   Sensor(0x312F, 0x08), Sensor(0x3130, 0x2E), Sensor(0x3131, 0x0A),
                                   Sensor(0x3132, 0x26), Sensor(0x3133, 0x0A), Fpga(0x0800, 0x388), Fpga(0x0900, 2552),
                                   Fpga(0x0A00, 6), Fpga(0x0B00, 16)}));
  // Mode 1: its own end, offsets and output window.
  const HwList mode1 = A6Rev4WindowList(4096, 2160, 0, 0, 1);
  EXPECT_EQ(mode1.triples().size(), 21u);
  // The sensor registers hold one byte each, so the low and high halves are joined before
  // comparing; the shift binds tighter than the OR.
  EXPECT_EQ(ValueIn(mode1, 0x3038) | ValueIn(mode1, 0x3039) << 8, 4096u + 128);
  EXPECT_EQ(ValueIn(mode1, 0x30E0), 0u);
  EXPECT_EQ(ValueIn(mode1, 0x3130) | ValueIn(mode1, 0x3131) << 8, 2160u + 24);
  EXPECT_EQ(ValueIn(mode1, 0x0A00), 7u);
  EXPECT_EQ(ValueIn(mode1, 0x0B00), 10u);
  // Binned: the output window alone.
  EXPECT_EQ(A6Rev4WindowList(1536, 824, 256, 128, 2).triples(),
            (std::vector<HwTriple>{Fpga(0x0800, 0x180), Fpga(0x0900, 0x338), Fpga(0x0A00, 0x44), Fpga(0x0B00, 0x8A)}));
}

// One stored frame at high depth takes 4128 x 2808 x 2 + 4096 = 0x0161CE00 bytes, split low half
// first over 0xB800 and 0xBA00. Twenty-one of them make 0x1D05E600, the value in 0xBC00 and
// 0xBE00.
TEST(FamilyA6Rev4FrameMemory, FullFrameAtBothDepths) {
  const HwList deep = RingList(4128, 2808, true, false);
  EXPECT_EQ(deep.triples(),
            (std::vector<HwTriple>{Fpga(0xB600, 21), Fpga(0xB800, 0xCE00), Fpga(0xBA00, 0x0161), Fpga(0xBC00, 0xE600),
                                   Fpga(0xBE00, 0x1D05), Fpga(0x5A00, 0x2400), Fpga(0x5C00, 0x586F),
                                   Fpga(0x5E00, 0)}));
  // Halving the sample size yields 43 frames, not 42, because the room left over after 21 deep
  // frames holds one more small one.
  EXPECT_EQ(RingOf(4128, 2808, false).depth, 43);
  // With the last argument true the depth row is written as 0, although the window and bit depth
  // are the same as above.
  EXPECT_EQ(ValueIn(RingList(4128, 2808, true, true), 0xB600), 0u);
}

TEST(FamilyA6Rev4Region, AlignmentTable) {
  struct Case {
    RoiRect in;
    int32_t width, height;
    RoiRect out;
  };
  // The rectangles hold edges, not sizes. In the fourth case the left edge 4100 rounds down to
  // 4096, but 128 columns from there would pass 4128, so the region moves back to 4000. The last
  // case has zero left and right edges but is not all zero, so it grows to the minimum width
  // instead of becoming the whole frame.
  for (const Case& c : {
           Case{{0, 0, 0, 0}, 4128, 2808, {0, 0, 4128, 2808}},
           Case{{0, 0, 0, 0}, 1360, 720, {0, 0, 1360, 720}},
           Case{{5, 3, 20, 30}, 4128, 2808, {0, 0, 128, 64}},
           Case{{4100, 2800, 4120, 2805}, 4128, 2808, {4000, 2744, 4128, 2808}},
           Case{{0, 100, 0, 300}, 2048, 1080, {0, 100, 128, 300}},
       }) {
    SCOPED_TRACE(::testing::Message() << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom);
    const RoiRect r = A6Rev4AlignRoi(c.in, c.width, c.height);
    EXPECT_EQ(r.left, c.out.left);
    EXPECT_EQ(r.top, c.out.top);
    EXPECT_EQ(r.right, c.out.right);
    EXPECT_EQ(r.bottom, c.out.bottom);
  }
}

// 496 / 16 = 31 in high depth and 31 x 4 = 124 at 8 bits. The largest 8-bit level that fits the
// byte is 63, giving 252; 64 x 4 = 256 wraps to 0.
TEST(FamilyA6Controls, BlackLevelCode) {
  EXPECT_EQ(A6BlackLevelCode(496, true), 0x1F);
  EXPECT_EQ(A6BlackLevelCode(31, false), 0x7C);
  EXPECT_EQ(A6BlackLevelCode(64, false), 0x00);  // the low byte only
}

TEST(FamilyA6Tables, KnownRowsAndLengths) {
  // The sizes are asserted, not just expected, because front, back and indexing on a span that is
  // too short would be undefined behaviour.
  ASSERT_EQ(A6StartTable().size(), 11u);
  EXPECT_EQ(A6StartTable().front(), Sensor(0x31E8, 0x20));
  EXPECT_EQ(A6StartTable().back(), Sensor(0x312D, 0x02));
  const std::span<const HwTriple> sensor = A6SensorTable();
  ASSERT_EQ(sensor.size(), 145u);
  EXPECT_EQ(sensor[3], Sensor(0x3062, 0x25));
  EXPECT_EQ(sensor[143], Sensor(0x3142, 0x5F));
  EXPECT_EQ(sensor[144], Sensor(0x3143, 0x00));
  for (size_t i = 4; i < 143; ++i) EXPECT_TRUE(IsPlaceholder(sensor[i])) << i;

  struct Mode {
    uint8_t mode;
    bool deep;
    size_t rows;
    uint16_t r3004, r3005, r3600;
  };
  // Depth changes mode 0 only, in 0x3005 and 0x3600; both mode 1 cases expect the same values.
  for (const Mode& m : {Mode{0, false, 25, 0x00, 0x06, 0x7D}, Mode{0, true, 25, 0x00, 0x0B, 0x90},
                        Mode{1, false, 25, 0x1A, 0x06, 0x90}, Mode{1, true, 25, 0x1A, 0x06, 0x90},
                        Mode{2, false, 38, 0x0A, 0x26, 0x90}, Mode{3, true, 38, 0x4F, 0x35, 0x90}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(m.mode) << " deep " << m.deep);
    const std::span<const HwTriple> t = A6Rev4ModeTable(m.mode, m.deep);
    ASSERT_EQ(t.size(), m.rows);
    EXPECT_EQ(t[0], Fpga(0x0400, m.mode));
    EXPECT_EQ(t[1], Sensor(0x3004, m.r3004));
    EXPECT_EQ(t[2], Sensor(0x3005, m.r3005));
    // Unlike ValueIn, this lookup treats an absent register as a normal answer and returns 0xFFFF.
    // The cast keeps both return types equal, which the lambda's type deduction requires.
    const auto at = [&t](uint16_t reg) {
      for (const HwTriple& r : t) {
        if (r.reg == reg) return r.value;
      }
      return uint16_t(0xFFFF);
    };
    EXPECT_EQ(at(0x3600), m.r3600);
    EXPECT_EQ(t.back(), Sensor(0x3ED1, 0x10));
    // In mode 0 the window list sets 0x30DD to 1, while in binned mode 2 it writes no sensor rows
    // at all. The binned mode tables therefore have to clear the register themselves, or a 1 from
    // an earlier full-frame window would stay in the sensor.
    EXPECT_EQ(at(0x30DD), m.mode >= 2 ? 0u : 0xFFFFu);
  }
  // The binned tables put 0x30DD = 0 after 0x30A8 (mode 2) and after 0x30E2 (mode 3).
  const std::span<const HwTriple> m2 = A6Rev4ModeTable(2, false), m3 = A6Rev4ModeTable(3, false);
  // Rows are applied in sequence, so these checks pin the position of the 0x30DD row by index,
  // which the lookup above cannot see.
  EXPECT_EQ(m2[22], Sensor(0x30A8, 0x02));
  EXPECT_EQ(m2[23], Sensor(0x30DD, 0x00));
  EXPECT_EQ(m3[12], Sensor(0x30E2, 0x05));
  EXPECT_EQ(m3[13], Sensor(0x30DD, 0x00));
  ASSERT_EQ(A6Rev4StreamOn().size(), 6u);
  EXPECT_EQ(A6Rev4StreamOn()[3], (HwTriple{kTargetWait, kTargetWait, 16}));
  ASSERT_EQ(A6Rev4FixedBlock().size(), 7u);
}

}  // namespace
}  // namespace ostrel::models::cooled_a
