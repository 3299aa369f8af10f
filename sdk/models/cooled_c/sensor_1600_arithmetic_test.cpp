// The 1600 x 1100 pair's arithmetic against its documented numbers: exposure lines with
// the 5 us the sensor takes off, the frame stretch by 16 lines and its cap, the 18-row
// list, gain codes, line lengths and frame-rate bounds, the ring with the whole-frame
// transfer, the port-written window, the region rule, the start-up table.
#include "models/cooled_c/sensor_1600.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "models/cooled_c/hw_rows_test_support.h"
#include "models/common/io_family_timing.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::cooled_c {
namespace {

using testing::Rows;
using testing::RowsOf;

// Each row pins the tick count, the rounded line count and the frame, then the shutter, which is
// the frame minus the lines unless the frame had to stretch.
TEST(Sensor1600Arithmetic, ExposureLinesFrameAndShutter) {
  struct Case {
    const char* name;
    uint32_t time_us, line, precise, min_frame;
    uint64_t ticks;
    uint32_t lines, frame, shutter;
  };
  // 1000 us leaves 995 us, so 995 x 50 = 49750 ticks and (49750 + 218) / 436 = 114 lines; the
  // frame is 500,000,000 / (100 x 436) = 11467 and the shutter 11467 - 114 = 11353. In the stretch
  // row 11451 lines just reach 11467 - 16, so the frame stays 11467 while the shutter becomes 16.
  const Case cases[] = {
      // 6 us: 1 us after the sensor's 5, 0 lines rounded, raised to 1.
      {"6 us", 6, 436, 100, 1176, 50, 1, 11467, 11466},
      {"1000 us", 1000, 436, 100, 1176, 49750, 114, 11467, 11353},
      // 5 us or less: no ticks and the shortest line count, never a wrapped t - 5.
      {"5 us", 5, 436, 100, 1176, 0, 1, 11467, 11466},
      {"0 us", 0, 436, 100, 1176, 0, 1, 11467, 11466},
      // A line count reaching frame - 16 stretches the frame to lines + 16, shutter 16.
      {"stretches", 99854, 436, 100, 1176, 4992450, 11451, 11467, 16},
      {"capped", 343597388, 4, 100, 1176, 17179869150ull, 0xFFFFFFF8u, 0xFFFFFFFFu, 16},
      // Precise 0 and line length 0 never divide: the minimum frame.
      {"precise 0", 1000, 436, 0, 1176, 49750, 114, 1176, 1062},
      {"line length 0", 1000, 0, 100, 1176, 49750, 1, 1176, 1175},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure1600 e = ExposureOf1600(c.time_us, c.line, c.precise, c.min_frame);
    EXPECT_EQ(e.ticks, c.ticks);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.shutter);
  }
}

TEST(Sensor1600Arithmetic, ExposureAndStepLists) {
  const Exposure1600 e = ExposureOf1600(1000, 436, 100, 1176);  // shutter 11353 = 0x2C59
  const uint32_t delay = 436 * 11353;                           // 4949908 = 0x4B8794
  const uint32_t readout = 436 * (1100 + 76);                   // 512736 = 0x7D2E0
  // The shutter goes out low byte first: 0x59, 0x2C and 0x00 to sensor registers 0x40 to 0x42
  // inside the bracket. The readout's 0x7D2E0 splits into 7 and 0xD2E0, with its top word at
  // 0xEC24, and 115 is the 114 lines plus one.
  EXPECT_EQ(RowsOf(ExposureList1600(e, 436, 1100)),
            (Rows{{0x1002, 0x3401}, {0x1004, 0x4059}, {0x1004, 0x412C}, {0x1004, 0x4200}, {0x1002, 0x3400},
                  {0x0500, 0},      {0x0600, 11467},  {0xEC30, delay >> 16}, {0xEC31, delay & 0xFFFF},
                  {0xEC05, 0},      {0xEC06, 0},      {0xEC10, 49750},  {0xEC24, 0}, {0xEC0C, readout >> 16},
                  {0xEC25, readout & 0xFFFF}, {0xEC62, 0}, {0xEC63, 115}, {0xEC66, 1176}}));
  // The step number leads, followed by ticks, shutter, frame and delay as pairs of 16-bit words,
  // high word first.
  EXPECT_EQ(RowsOf(StepExposureList1600(2, e, 436)),
            (Rows{{0xEC52, 2}, {0xEC44, 0}, {0xEC46, 49750}, {0xEC47, 0}, {0xEC48, 11353}, {0xEC49, 0},
                  {0xEC4A, 11467}, {0xEC40, delay >> 16}, {0xEC41, delay & 0xFFFF}}));
  // A step's ticks past 32 bits saturate rather than wrap.
  Exposure1600 huge = e;
  // One past the 32-bit range: plain truncation would give 0 in both words, so the two checks
  // below tell saturation from wrapping.
  huge.ticks = 0x100000000ull;
  const HwList h = StepExposureList1600(2, huge, 436);
  EXPECT_EQ(h.triples()[1].value, 0xFFFF);
  EXPECT_EQ(h.triples()[2].value, 0xFFFF);
}

// Codes are tenths of a decibel above 100 percent: 200 percent is 6.02 dB, hence 60, and 2000
// percent is 26.02 dB, hence 260. Gains under 100, including 0, stay at code 0.
TEST(Sensor1600Arithmetic, GainCodes) {
  struct Case {
    uint32_t gain;
    uint16_t code;
  };
  for (const Case& c : {Case{100, 0}, Case{200, 60}, Case{1000, 200}, Case{2000, 260}, Case{50, 0}, Case{0, 0}}) {
    EXPECT_EQ(GainCodeOf(kTenthDbGain, c.gain), c.code) << c.gain;
  }
  // Code 260 is 0x0104, so register 0x14 takes 0x04 and 0x15 takes 0x01; the bracket makes the
  // sensor apply both bytes together.
  EXPECT_EQ(RowsOf(GainList1600(2000)), (Rows{{0x1002, 0x3401}, {0x1007, 0x1404}, {0x1007, 0x1501}, {0x1002, 0x3400}}));
}

TEST(Sensor1600Arithmetic, LineLengthsAndFrameRateBounds) {
  EXPECT_EQ(LineLengthFor(BaseLine1600(true, false), 100), 436u);
  EXPECT_EQ(LineLengthFor(BaseLine1600(true, true), 100), 436u);
  EXPECT_EQ(LineLengthFor(BaseLine1600(false, false), 100), 3320u);
  EXPECT_EQ(LineLengthFor(BaseLine1600(false, true), 100), 6640u);
  // Half the bandwidth doubles the line: 436 x 100 / 50 = 872.
  EXPECT_EQ(LineLengthFor(BaseLine1600(true, false), 50), 872u);
  // 6640 x 100 / 2 = 332000 does not fit the 16-bit line length, so the result stops at 0xFFFE.
  EXPECT_EQ(LineLengthFor(BaseLine1600(false, true), 2), 0xFFFEu);
  // 500,000,000 / (1176 x 436) is 975.2, rounded down so that the frame never gets shorter than
  // the minimum.
  EXPECT_EQ(MaxPreciseOf(kPreciseTicks1600, 1176, 436), 975u);
  // With the longest frame the quotient falls below 1 for these line lengths, and the bound is
  // held at 1; a base of 0 must give 1 too.
  for (const uint32_t base : {436u, 3320u, 6640u, 0u}) EXPECT_EQ(MinPreciseOf(kPreciseTicks1600, base, 0x00FFFFFE), 1u);
}

TEST(Sensor1600Arithmetic, RingWithTheWholeFrameTransfer) {
  struct Case {
    bool deep;
    uint32_t frame_bytes;
    uint16_t frames, a, b;
  };
  // A frame takes its pixel bytes plus 4096: 1600 x 1100 + 4096 = 1764096, and twice the pixels
  // plus 4096 in high depth.
  for (const Case& c : {Case{false, 1764096, 289, 52 << 8, 1718}, Case{true, 3524096, 144, 36 << 8, 3437}}) {
    SCOPED_TRACE(c.deep);
    const Ring r = Ring1600Of(1600, 1100, c.deep, false);
    EXPECT_EQ(r.count, c.frames);
    ASSERT_EQ(r.bulk.triples().size(), 5u);
    EXPECT_EQ(r.bulk.triples()[0].value, c.frames);
    EXPECT_EQ(r.bulk.triples()[1].value, c.frame_bytes & 0xFFF8);
    EXPECT_EQ(r.bulk.triples()[2].value, c.frame_bytes >> 16);
    // The packing rows are tested before they are dereferenced below; an absent one ends the test
    // here.
    ASSERT_TRUE(r.packing[0] && r.packing[1] && r.packing[2]);
    EXPECT_EQ((*r.packing[0])[1], c.a);
    EXPECT_EQ((*r.packing[1])[1], c.b);
    EXPECT_EQ((*r.packing[2])[1], 0);
  }
  // Real time puts 0 in the row that otherwise carries the frame count.
  EXPECT_EQ(Ring1600Of(1600, 1100, false, true).bulk.triples()[0].value, 0);
}

// Positions and sizes go out low byte first, the sizes enlarged: 1600 + 16 = 0x0650 and 1100 + 8 =
// 0x0454. The camera's own window keeps the plain height and a quarter of the width, 1600 / 4 =
// 400.
TEST(Sensor1600Arithmetic, WindowThroughThePorts) {
  EXPECT_EQ(RowsOf(WindowList1600(1600, 1100, 0, 0)),
            (Rows{{0x1003, 0x0403}, {0x1003, 0x2000}, {0x1003, 0x2100}, {0x1003, 0x2200}, {0x1003, 0x2300},
                  {0x1003, 0x2450}, {0x1003, 0x2506}, {0x1003, 0x2654}, {0x1003, 0x2704}, {0x0800, 400},
                  {0x0900, 1100}, {0x0A00, 1}, {0x0B00, 0x23}}));
  EXPECT_EQ(RowsOf(WindowList1600(256, 32, 272, 300)),
            (Rows{{0x1003, 0x0403}, {0x1003, 0x2010}, {0x1003, 0x2101}, {0x1003, 0x222C}, {0x1003, 0x2301},
                  {0x1003, 0x2410}, {0x1003, 0x2501}, {0x1003, 0x2628}, {0x1003, 0x2700}, {0x0800, 64},
                  {0x0900, 32}, {0x0A00, 1}, {0x0B00, 0x23}}));
}

TEST(Sensor1600Arithmetic, RegionRule) {
  struct Case {
    RoiRect in, out;
  };
  // A region too small at the far corner grows back into the frame: 1600 - 256 = 1344 and 1100 -
  // 32 = 1068. An empty rectangle selects the full frame.
  const Case cases[] = {
      {{0, 0, 100, 10}, {0, 0, 256, 32}},
      {{1500, 1090, 1600, 1100}, {1344, 1068, 1600, 1100}},
      {{0, 0, 0, 0}, {0, 0, 1600, 1100}},
      {{16, 8, 800, 600}, {16, 8, 800, 600}},
      // Edges outside the frame are taken at its border.
      {{-50, -3, 5000, 9000}, {0, 0, 1600, 1100}},
      {{0x7FFFFFF0, 0x7FFFFFF0, 0x7FFFFFFF, 0x7FFFFFFF}, {1344, 1068, 1600, 1100}},
  };
  for (const Case& c : cases) {
    const RoiRect r = AlignRoi1600(c.in);
    EXPECT_EQ(r, c.out) << c.in.left << "," << c.in.top << " -> " << r.left << "," << r.top << "," << r.right << ","
                        << r.bottom;
  }
}

TEST(Sensor1600Arithmetic, StartupTableOpensAsDocumentedAndEndsWithItsWait) {
  const auto t = SensorTable1600();
  ASSERT_EQ(t.size(), 165u);
  EXPECT_EQ(t[0], (HwTriple{kTargetFpga, 0x1004, 0x0005}));
  EXPECT_EQ(t[1], (HwTriple{kTargetFpga, 0x1017, 0x030F}));
  EXPECT_EQ(t[2], (HwTriple{kTargetFpga, 0x1002, 0x0555}));
  EXPECT_EQ(t.back(), (HwTriple{kTargetWait, kTargetWait, 5}));
  // The last row is the wait, so the loop stops before it; the other rows may touch only the
  // sensor's write ports.
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    EXPECT_EQ(t[i].target, kTargetFpga);
    EXPECT_GE(t[i].reg, 0x1002);
    EXPECT_LE(t[i].reg, 0x1019);
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_c
