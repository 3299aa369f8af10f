// The 3840 x 2160 (chip id 0x485A) arithmetic of the later board without the I/O block
// against the camera's numbers: exposure into lines, frame length and shutter (line
// length 0, the stretched frame, the binned frame length), the 32-bit exposure ticks,
// line lengths by speed, link, readout and depth, the gain code, the region rule, the
// window rows by firmware version, and the sensor lists' telling rows.
#include <gtest/gtest.h>

#include <cstdint>

#include "models/common/family_3840.h"
#include "models/frame/gain_codes.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;

TEST(Sensor3840Arithmetic, ExposureIntoLinesFrameAndShutter) {
  struct Case {
    uint32_t t, line, height;
    uint8_t index;
    uint32_t lines, frame, shutter;
  };
  for (const Case& c : {Case{100, 1000, 2160, 0, 3, 2250, 2247},        // 3478.3 / 1000 + 0.5
                        Case{10000, 1536, 2160, 0, 226, 2250, 2024},
                        Case{10000, 760, 100, 1, 458, 2250, 1792},       // binned: 2250 whatever the height
                        Case{100000, 358, 2160, 0, 9716, 9722, 6},       // past V - 6: stretched
                        Case{10000, 0, 2160, 0, 1, 2250, 2249}}) {       // line length 0: one line
    SCOPED_TRACE(::testing::Message() << c.t << " us at " << c.line);
    const Exposure3840 x = ExposureOf3840(c.t, c.line, c.height, c.index);
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.shutter, c.shutter);
    EXPECT_EQ(RowsOf(x.sensor), (Rows{{0x3001, 1}, {0x3050, c.shutter & 0xFF}, {0x3051, (c.shutter >> 8) & 0xFF},
                                      {0x3052, (c.shutter >> 16) & 0x0F}, {0x3001, 0}}));
  }
  EXPECT_EQ(RowsOf(ExposureOf3840(100, 1000, 2160, 0).camera, kTargetFpga),
            (Rows{{0x4000, 0}, {0x5000, 2250}, {0xEC05, 0}, {0xEC06, 3478}}));
  // 1000 s at 34.783 a microsecond passes 32 bits: the ticks saturate.
  const Rows long_one = RowsOf(ExposureOf3840(1000000000u, 500, 2160, 0).camera);
  EXPECT_EQ(long_one[2], (std::pair<uint16_t, uint16_t>{0xEC05, 0xFFFF}));
  EXPECT_EQ(long_one[3], (std::pair<uint16_t, uint16_t>{0xEC06, 0xFFFF}));
}

TEST(Sensor3840Arithmetic, LineLengthsGainAndRegion) {
  struct Line {
    uint16_t speed;
    uint8_t index;
    bool deep, usb3;
    uint32_t line;
  };
  for (const Line& c : {Line{0, 0, true, true, 3072}, Line{0, 0, false, true, 1536}, Line{4, 1, false, true, 256},
                        Line{2, 0, false, false, 5100}, Line{2, 0, true, false, 10200}, Line{3, 1, false, false, 1036},
                        Line{5, 0, false, true, 500}, Line{7, 1, true, false, 1000}}) {
    EXPECT_EQ(LineLength3840(c.speed, c.index, c.deep, c.usb3), c.line) << c.speed << int(c.index) << c.deep << c.usb3;
  }
  EXPECT_EQ(GainCodeOf(kThirdDbGain, 100), 0u);
  EXPECT_EQ(GainCodeOf(kThirdDbGain, 200), 20u);
  EXPECT_EQ(GainCodeOf(kThirdDbGain, 0), 0u);  // floored
  EXPECT_EQ(AlignRoi3840({0, 0, 100, 100}, 0), (RoiRect{0, 0, 312, 372}));
  EXPECT_EQ(AlignRoi3840({0, 0, 0, 0}, 0), (RoiRect{0, 0, 3840, 2160}));
  EXPECT_EQ(AlignRoi3840({5, 5, 100, 20}, 1), (RoiRect{0, 4, 120, 20}));  // binned: rounded only
  EXPECT_EQ(AlignRoi3840({3700, 2000, 3840, 2160}, 0), (RoiRect{3528, 1788, 3840, 2160}));
}

TEST(Sensor3840Arithmetic, WindowRowsAndSensorLists) {
  const Rows early = RowsOf(WindowList3840(312, 372, 100, 300, 0, 1));
  ASSERT_EQ(early.size(), 12u);
  EXPECT_EQ(Rows(early.begin(), early.begin() + 8),
            (Rows{{0x303C, 100}, {0x303D, 0}, {0x303E, 360 & 0xFF}, {0x303F, 360 >> 8}, {0x3044, 300 & 0xFF},
                  {0x3045, 300 >> 8}, {0x3046, 420 & 0xFF}, {0x3047, 420 >> 8}}));
  EXPECT_EQ(Rows(early.begin() + 8, early.end()), (Rows{{0xA200, 78}, {0xA400, 372}, {0xA600, 1}, {0xA800, 14}}));
  const Rows later = RowsOf(WindowList3840(312, 372, 100, 300, 0, 2));
  EXPECT_EQ(Rows(later.begin() + 10, later.end()), (Rows{{0xA600, 8}, {0xA800, 12}}));
  EXPECT_EQ(RowsOf(WindowList3840(480, 240, 100, 10, 1, 2), kTargetFpga),
            (Rows{{0xA200, 120}, {0xA400, 240}, {0xA600, 26}, {0xA800, 16}}));
  // The lists' sizes and telling rows.
  for (const uint8_t index : {uint8_t(0), uint8_t(1)}) {
    const std::span<const uint16_t> start = StartList3840(index);
    ASSERT_EQ(start.size(), 28u);
    EXPECT_EQ(start[26], 0xFFFF);  // the closing 10 ms
    EXPECT_EQ(start[27], 10);
    bool seen = false;
    for (size_t i = 0; i + 1 < start.size(); i += 2) {
      if (start[i] == 0x311C) {
        EXPECT_EQ(start[i + 1], index == 0 ? 0xC0 : 0x9B);
        seen = true;
      }
    }
    EXPECT_TRUE(seen);
    const std::span<const uint16_t> mode = ModeList3840(index);
    ASSERT_EQ(mode.size(), index == 0 ? 74u : 80u);
    EXPECT_EQ(mode[0], 0x301C);
    EXPECT_EQ(mode[1], index == 0 ? 0x04 : 0x00);
  }
  const std::span<const uint16_t> common = CommonList3840();
  ASSERT_EQ(common.size(), 54u);
  EXPECT_EQ(common.front(), 0x3324);
  EXPECT_EQ(common[52], 0x36A4);
  EXPECT_TRUE(StartList3840(2).empty());
}

}  // namespace
}  // namespace ostrel::models::cooled_b
