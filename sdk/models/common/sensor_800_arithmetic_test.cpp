// The 800 x 600 camera's arithmetic against its documented numbers: exposure lines, frame
// stretch and cap, the 20-row exposure list, gain codes, line lengths and frame-rate
// bounds, the frame ring and packing, the window rows of both readouts, the region rule.
#include "models/common/sensor_800.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "models/common/io_family_timing.h"

namespace ostrel::models::cooled_c {
namespace {

struct ExposureCase {
  const char* name;
  uint32_t time_us, line, precise, min_frame;
  uint32_t lines, frame, shutter;
};

TEST(Sensor800Arithmetic, ExposureLinesFrameAndShutter) {
  const ExposureCase cases[] = {
      // 10 ms at L 1268: 480000 ticks, 378.5 -> 379 lines; precise 100 asks 3785 lines.
      {"ordinary", 10000, 1268, 100, 630, 379, 3785, 3406},
      // Below one line: still 2 lines.
      {"below one line", 1, 1268, 100, 630, 2, 3785, 3783},
      // 1 s at L 1268 and 10 fps: 37855 lines reach the frame: it stretches to lines + 2.
      {"stretches the frame", 1000000, 1268, 100, 630, 37855, 37857, 0},
      // frame - 2 exactly: the frame stretches as well.
      {"at frame less two", 3783 * 1268 / 48, 1268, 100, 630, 3783, 3785, 0},
      // The frame rate asks less than the minimum frame: the minimum holds.
      {"minimum frame", 100, 1268, 10000, 630, 4, 630, 626},
      // 0x0FFFFFFD lines or more cap the frame at 0x0FFFFFFF.
      {"capped", 20000000, 2, 100, 630, 480000000, 0x0FFFFFFF, 0},
      // A line count past 32 bits counts 0 and so the shortest, 2 lines.
      {"past 32 bits", 4000000000u, 2, 100, 630, 2, 2400000, 2399998},
      // Precise 0 and line length 0 never divide: the minimum frame, 2 lines.
      {"precise 0", 10000, 1268, 0, 630, 379, 630, 251},
      {"line length 0", 10000, 0, 100, 630, 2, 630, 628},
  };
  for (const ExposureCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure800 e = ExposureOf800(c.time_us, c.line, c.precise, c.min_frame);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.shutter);
  }
}

TEST(Sensor800Arithmetic, ExposureListCarriesTheTicksDelayAndReadout) {
  // 10 s: 480,000,000 ticks = 0x1C9C3_8000, above 32 bits' halves.
  const Exposure800 e = ExposureOf800(10000000, 1268, 100, 630);
  ASSERT_EQ(e.ticks, 480000000u);
  const HwList l = ExposureList800(e, 1268);
  ASSERT_EQ(l.triples().size(), 20u);
  const uint32_t readout = 1268 * 630;  // 798840
  const uint32_t delay = 1268 * e.shutter;
  const std::vector<std::pair<uint16_t, uint16_t>> expected = {
      {0x0700, 0},      {0x0500, 0},
      {0x0600, 0},      {0x1000, 0x12},
      {0x100B, e.shutter & 0xFF}, {0x100C, (e.shutter >> 8) & 0xFF},
      {0x100D, (e.shutter >> 16) & 0xFF}, {0x100E, (e.shutter >> 24) & 0xF},
      {0x0500, e.frame >> 16}, {0x0600, e.frame & 0xFFFF},
      {0xEC05, 0},      {0xEC06, 480000000u >> 16},
      {0xEC10, 480000000u & 0xFFFF}, {0xEC30, delay >> 16},
      {0xEC31, delay & 0xFFFF}, {0xEC24, 0},
      {0xEC0C, readout >> 16}, {0xEC25, readout & 0xFFFF},
      {0x1000, 0x10},   {0x0700, 1268}};
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(l.triples()[i].target, kTargetFpga);
    EXPECT_EQ(l.triples()[i].reg, expected[i].first);
    EXPECT_EQ(l.triples()[i].value, expected[i].second);
  }
  // A tick count past 48 bits saturates rather than wrapping to a short exposure.
  Exposure800 huge = e;
  huge.ticks = 0x1000000000000ull;
  const HwList h = ExposureList800(huge, 1268);
  EXPECT_EQ(h.triples()[10].value, 0xFFFF);
  EXPECT_EQ(h.triples()[11].value, 0xFFFF);
  EXPECT_EQ(h.triples()[12].value, 0xFFFF);
}

TEST(Sensor800Arithmetic, GainCodes) {
  struct Case {
    uint32_t gain;
    Gain800 code;
  };
  const Case cases[] = {{100, {4, 2}},  {200, {6, 6}},  {450, {16, 15}}, {150, {4, 4}},
                        {120, {4, 3}},  {1600, {62, 15}},
                        // Below unity (0 included) counts as unity, never a wrapped code.
                        {0, {4, 2}}, {40, {4, 2}}};
  for (const Case& c : cases) EXPECT_EQ(GainOf800(c.gain), c.code) << c.gain;
  // The HDR conversion gain fixes the code unless the readout is low noise.
  EXPECT_EQ(GainList800(450, true, false).triples()[0].value, 24);
  EXPECT_EQ(GainList800(450, true, false).triples()[1].value, 2);
  EXPECT_EQ(GainList800(450, true, true).triples()[0].value, 16);
}

TEST(Sensor800Arithmetic, LineLengthsAndFrameRateBounds) {
  struct Case {
    bool usb3;
    uint8_t index;
    bool deep, low_noise;
    uint8_t percent;
    uint32_t line;
  };
  const Case cases[] = {
      {true, 0, false, false, 100, 1268}, {true, 0, false, true, 100, 1500}, {true, 0, true, false, 100, 1268},
      {false, 0, true, false, 100, 2536}, {false, 1, true, false, 100, 1268}, {false, 0, false, false, 100, 1268},
      {true, 0, false, false, 50, 2536},  {true, 0, false, false, 3, 42266}, {true, 0, false, false, 1, 0xFFFE},
      // 1268 x 100 / 7 = 18114.28 -> 18114; an odd result (11527 at 11 %) is raised by one.
      {true, 0, false, false, 7, 18114},  {true, 0, false, false, 11, 11528},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.usb3 << int(c.index) << c.deep << c.low_noise << int(c.percent));
    EXPECT_EQ(LineLengthFor(BaseLine800(c.usb3, c.index, c.deep, c.low_noise), c.percent), c.line);
  }
  EXPECT_EQ(MinFrame800(600, 0), 630u);
  EXPECT_EQ(MinFrame800(300, 1), 630u);
  EXPECT_EQ(MaxPreciseOf(kPreciseTicks800, 630, 1268), 600u);
  EXPECT_EQ(MinPreciseOf(kPreciseTicks800, 1268, 0x0FFFFFFD), 1u);
  EXPECT_EQ(MinPreciseOf(kPreciseTicks800, 0, 0x0FFFFFFD), 1u);
  EXPECT_EQ(MaxPreciseOf(kPreciseTicks800, 630, 0), 0u);
}

TEST(Sensor800Arithmetic, FrameRingAndPacking) {
  struct Case {
    uint32_t w, h;
    bool deep, realtime;
    uint32_t frame_bytes;
    uint16_t frames;
    uint16_t word, rows_low, rows_high;
  };
  const Case cases[] = {
      // 800 x 600 one byte: 484096 bytes, 1056 frames; 800 = 0 blocks of 1024 + 50 units.
      {800, 600, false, false, 484096, 1056, (50 << 8) | 0, 600, 0},
      // Two bytes: 964096 bytes, 530 frames; 800 = 1 block of 512 + 36 units, 2 a line.
      {800, 600, true, false, 964096, 530, (36 << 8) | 1, 1200, 0},
      {400, 300, false, true, 124096, 4124, (25 << 8) | 0, 300, 0},
      // A width on the block: no started block.
      {1024, 80, false, false, 86016, 5951, 1, 80, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " deep " << c.deep);
    const Ring800 r = Ring800Of(c.w, c.h, c.deep, c.realtime);
    EXPECT_EQ(r.frames, c.frames);
    ASSERT_EQ(r.ring.triples().size(), 5u);
    EXPECT_EQ(r.ring.triples()[0].value, c.realtime ? 0 : c.frames);
    EXPECT_EQ(r.ring.triples()[1].value, c.frame_bytes & 0xFFF8);
    EXPECT_EQ(r.ring.triples()[2].value, c.frame_bytes >> 16);
    const uint32_t ring = uint32_t(c.frames) * c.frame_bytes;
    EXPECT_EQ(r.ring.triples()[3].value, ring & 0xFFFF);
    EXPECT_EQ(r.ring.triples()[4].value, ring >> 16);
    ASSERT_EQ(r.packing.triples().size(), 3u);
    EXPECT_EQ(r.packing.triples()[0].value, c.word);
    EXPECT_EQ(r.packing.triples()[1].value, c.rows_low);
    EXPECT_EQ(r.packing.triples()[2].value, c.rows_high);
  }
}

TEST(Sensor800Arithmetic, WindowRowsOfBothReadouts) {
  struct Case {
    uint8_t index;
    uint32_t w, h, x, y;
    std::vector<uint16_t> values;  // 0x1016, 0x1017, 0x1018, 0x0800, 0x0900, 0x0A00, 0x0B00
  };
  const Case cases[] = {
      {0, 800, 600, 0, 0, {24, 0 + (612 << 3), 612 >> 5, 200, 600, 5, 13}},
      {0, 128, 256, 320, 300, {324, 1 + (268 << 3), 268 >> 5, 32, 256, 85, 13}},
      // Binned: the vertical start and height terms double, constant 7.
      {1, 400, 300, 0, 0, {24, 0 + (306 << 4), 612 >> 5, 100, 300, 2, 7}},
      {1, 128, 128, 64, 120, {264, 1 + (134 << 4), 268 >> 5, 32, 128, 18, 7}},
  };
  const uint16_t regs[] = {0x1016, 0x1017, 0x1018, 0x0800, 0x0900, 0x0A00, 0x0B00};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.index) << " " << c.w << "x" << c.h);
    const HwList l = WindowList800(c.w, c.h, c.x, c.y, c.index);
    ASSERT_EQ(l.triples().size(), 7u);
    for (size_t i = 0; i < 7; ++i) {
      EXPECT_EQ(l.triples()[i].reg, regs[i]);
      EXPECT_EQ(l.triples()[i].value, c.values[i]) << i;
    }
  }
}

TEST(Sensor800Arithmetic, RegionRule) {
  struct Case {
    uint8_t index;
    RoiRect in, out;
  };
  const Case cases[] = {
      {0, {0, 0, 100, 100}, {0, 0, 128, 256}},
      // At the right and bottom edges the region grows towards the left and top.
      {0, {700, 500, 800, 600}, {672, 344, 800, 600}},
      {0, {5, 7, 50, 21}, {0, 4, 128, 260}},
      {1, {0, 0, 100, 100}, {0, 0, 128, 128}},
      {1, {300, 250, 400, 300}, {272, 172, 400, 300}},
      {0, {0, 0, 0, 0}, {0, 0, 800, 600}},
      {1, {0, 0, 0, 0}, {0, 0, 400, 300}},
      {0, {16, 16, 512, 400}, {16, 16, 512, 400}},
  };
  for (const Case& c : cases) {
    const RoiRect r = AlignRoi800(c.in, c.index);
    EXPECT_EQ(r, c.out) << int(c.index) << ": " << c.in.left << "," << c.in.top << "," << c.in.right << ","
                        << c.in.bottom << " -> " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

TEST(Sensor800Arithmetic, SensorTablesBeginAsDocumentedAndStayAscending) {
  struct Case {
    bool low_noise;
    size_t rows;
    uint16_t third, last;
  };
  for (const Case& c : {Case{true, 512, 0x08, 0x11FF}, Case{false, 381, 0x0C, 0x11DC}}) {
    const auto t = SensorTable800(c.low_noise);
    ASSERT_EQ(t.size(), c.rows);
    EXPECT_EQ(t[0].reg, 0x1000);
    EXPECT_EQ(t[0].value, 0x10);
    EXPECT_EQ(t[1].value, 0x30);
    EXPECT_EQ(t[2].value, c.third);
    EXPECT_EQ(t.back().reg, c.last);
    for (size_t i = 1; i < t.size(); ++i) {
      EXPECT_EQ(t[i].target, kTargetFpga);
      EXPECT_LT(t[i - 1].reg, t[i].reg) << i;
    }
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_c
