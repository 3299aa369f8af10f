// The 3840 x 2160 arithmetic of the colour camera on the later board with the I/O block
// against its numbers: line length by bandwidth (rounded up to even, capped, 1 % and
// 100 %), frame length from the frame rate (precise 0 and line length 0), the frame
// stretched by a long exposure, the exposure ticks saturated at 32 bits, the gain code
// with the conversion gain, the region rule and the mirrored window.
#include <gtest/gtest.h>

#include <cstdint>

#include "models/cooled_b/family_3840_io.h"
#include "models/frame/testing/hw_rows.h"
#include "models/common/io_family_timing.h"
#include "models/common/cm2901_driver.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;

TEST(Sensor3840IoArithmetic, LineLengthByBandwidthLinkModeAndDepth) {
  struct Base {
    bool usb3;
    uint8_t mode;
    bool deep;
    uint32_t line;
  };
  for (const Base& b : {Base{true, 0, false, 240}, Base{true, 0, true, 480}, Base{true, 1, false, 179},
                        Base{false, 0, false, 2700}, Base{false, 0, true, 5400}, Base{false, 1, false, 1342},
                        Base{false, 1, true, 2684}}) {
    EXPECT_EQ(group2::Cm2807BaseLine(b.usb3, b.mode, b.deep), b.line) << b.usb3 << int(b.mode) << b.deep;
  }
  struct Case {
    uint32_t base;
    uint8_t percent;
    uint32_t line;
  };
  for (const Case& c : {Case{240, 100, 240}, Case{240, 1, 24000}, Case{179, 100, 180},  // odd: one more
                        Case{5400, 1, 0xFFFE}}) {
    EXPECT_EQ(LineLengthFor(c.base, c.percent), c.line) << c.base << " at " << int(c.percent);
  }
  EXPECT_EQ(group2::Cm2807MinFrame(0, 2160), 2250u);
  EXPECT_EQ(group2::Cm2807MinFrame(1, 1080), 2250u);
  EXPECT_EQ(MaxPreciseOf(240000000, 2250, 240), 444u);
  EXPECT_EQ(MaxPreciseOf(240000000, 2250, 0), 0u);  // no line length yet: no division by zero
}

TEST(Sensor3840IoArithmetic, FrameLengthShutterAndTicks) {
  struct Case {
    uint32_t t, line, precise;
    uint32_t lines, frame, shutter;
  };
  for (const Case& c : {Case{10000, 240, 100, 1000, 10000, 9000},     // 240,000,000 / (240 x 100)
                        Case{99930, 240, 100, 9993, 10000, 7},        // just short of V - 6
                        Case{99940, 240, 100, 9994, 10000, 6},        // V - 6: the frame follows
                        Case{200000, 240, 100, 20000, 20006, 6},
                        Case{10000, 240, 0, 1000, 2250, 1250}}) {     // precise 0: the minimum frame
    SCOPED_TRACE(::testing::Message() << c.t << " us at " << c.line << ", precise " << c.precise);
    const ExposureResult r = group3::Cm2901Exposure({.line_length = c.line, .min_frame = 2250, .precise = c.precise}, c.t);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.frame_length, c.frame);
    EXPECT_EQ(r.shutter, c.shutter);
  }
  // A line length of 0 counts no division: one line, the minimum frame.
  const ExposureResult zero = group3::Cm2901Exposure({.line_length = 0, .min_frame = 2250, .precise = 100}, 10000);
  EXPECT_GE(zero.lines, 1u);
  EXPECT_GE(zero.frame_length, 2250u);
  // An hour at 24 ticks a microsecond is past 32 bits: the ticks saturate, never wrap.
  const Rows hour = RowsOf(group3::Cm2901Exposure({.line_length = 240, .min_frame = 2250, .precise = 100},
                                                  3600000000u).list);
  bool seen = false;
  for (size_t i = 0; i + 1 < hour.size(); ++i) {
    if (hour[i].first == 0xEC06) {
      EXPECT_EQ(hour[i].second, 0xFFFFu);
      EXPECT_EQ(hour[i + 1], (std::pair<uint16_t, uint16_t>{0xEC10, 0xFFFF}));
      seen = true;
    }
  }
  EXPECT_TRUE(seen);
}

TEST(Sensor3840IoArithmetic, GainRegionAndMirroredWindow) {
  const auto code = [](uint16_t gain, uint8_t cg) {
    uint32_t low = 0, high = 0;
    const HwList list = group2::Cm2807GainList(gain, cg);
    for (const HwTriple& t : list.triples()) {
      if (t.reg == 0x306C) low = t.value;
      if (t.reg == 0x306D) high = t.value;
    }
    return high << 8 | low;
  };
  EXPECT_EQ(code(100, 0), 0u);
  EXPECT_EQ(code(100, 1), 14u);  // log10(1.67) x 66.67
  EXPECT_EQ(code(1000, 0), 66u);
  EXPECT_EQ(group2::Cm2807AlignRoi({0, 0, 0, 0}, 0), (RoiRect{0, 0, 3840, 2160}));
  EXPECT_EQ(group2::Cm2807AlignRoi({0, 0, 100, 100}, 0), (RoiRect{0, 0, 304, 372}));
  EXPECT_EQ(group2::Cm2807AlignRoi({5, 5, 100, 20}, 1), (RoiRect{0, 4, 112, 20}));  // index 1 only aligns
  const group2::WindowRequest mirrored = group2::RoiWindow({3536, 0, 3840, 372}, 0);
  EXPECT_EQ(mirrored.x, 0u);
  EXPECT_EQ(mirrored.w, 304u);
  EXPECT_EQ(group2::RoiWindow({16, 4, 320, 376}, 1).x, 16u);
}

}  // namespace
}  // namespace ostrel::models::cooled_b
