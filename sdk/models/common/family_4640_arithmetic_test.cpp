// The 4640 x 3506 first-revision arithmetic against the cameras' numbers: exposure into
// lines, frame length and shutter (with line length 0 and the stretched frame), line
// lengths by model, level, link, mode and depth (a level outside the table, the USB 2
// doubling), gain codes with their clamp and floor, the region rule and the window rows.
#include <gtest/gtest.h>

#include <cstdint>

#include "models/common/family_4640.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;

TEST(Sensor4640Arithmetic, ExposureIntoLinesFrameLengthAndShutter) {
  struct Case {
    uint32_t t, line;
    uint8_t mode;
    bool deep;
    uint32_t height, lines, frame, shutter;
  };
  for (const Case& c : {Case{1000, 7800, 0, false, 3506, 8, 3607, 3599},     // 1000 x 588.929 / 78000 + 0.5
                        Case{1000, 6440, 0, true, 3506, 8, 3710, 3702},      // c = 12 deep
                        Case{100000, 2832, 1, false, 1750, 2080, 2090, 10},  // past F - 10: stretched
                        Case{10000, 1932, 2, true, 1168, 305, 1540, 1235},
                        Case{0, 7800, 0, false, 120, 1, 221, 220},           // 0 lines count as 1
                        Case{1000, 0, 0, false, 3506, 1, 3607, 3606}}) {     // line length 0: one line
    SCOPED_TRACE(::testing::Message() << c.t << " us at " << c.line << ", mode " << int(c.mode));
    const Exposure4640 x = ExposureOf4640(c.t, c.line, c.mode, c.deep, c.height);
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.shutter, c.shutter);
    EXPECT_EQ(RowsOf(x.list), (Rows{{0x56, 0}, {0x57, c.shutter & 0x1FFF}, {0x4000, c.frame >> 16},
                                    {0x4100, c.frame & 0xFFFF}}));
  }
  // An hour at the shortest line: the frame follows the exposure.
  const Exposure4640 hour = ExposureOf4640(3600000000u, 660, 1, false, 1750);
  EXPECT_EQ(hour.frame, hour.lines + 10);
  EXPECT_EQ(hour.shutter, 10u);
}

TEST(Sensor4640Arithmetic, LineLengthsByModelLevelLinkModeAndDepth) {
  struct Case {
    const Sensor4640Row* row;
    uint16_t level;
    uint8_t mode;
    bool deep, usb3;
    uint32_t line;
  };
  for (const Case& c : {Case{&kTB36, 0, 0, true, true, 6440}, Case{&kTB36, 0, 0, false, true, 7800},
                        Case{&kTB36, 3, 1, true, true, 780}, Case{&kTB36, 3, 1, false, true, 660},
                        Case{&kTB36, 2, 2, false, true, 960}, Case{&kTB36, 1, 0, false, false, 12960},
                        Case{&kTB36, 1, 0, true, false, 22200},  // USB 2 deep: doubled
                        Case{&kTB36, 4, 0, false, true, 6440},   // outside the table
                        Case{&kTB38, 0, 0, true, true, 6400}, Case{&kTB38, 2, 1, false, true, 1920},
                        Case{&kTB38, 3, 0, false, true, 6440}, Case{&kTB38, 3, 2, true, false, 12880},
                        Case{&kTB38, 2, 2, true, false, 5160}}) {
    EXPECT_EQ(LineLength4640(*c.row->lines, c.level, c.mode, c.deep, c.usb3), c.line)
        << c.row->frame.label << " " << c.level << " " << int(c.mode) << c.deep << c.usb3;
  }
}

TEST(Sensor4640Arithmetic, GainCodesClampedAndFloored) {
  struct Case {
    uint32_t gain;
    uint8_t mode;
    bool deep;
    uint16_t code;
  };
  for (const Case& c : {Case{100, 0, false, 160}, Case{100, 1, true, 160}, Case{100, 0, true, 288},
                        Case{400, 0, false, 288}, Case{2000, 0, true, 565}, Case{2000, 0, false, 437},
                        Case{5000, 0, true, 576},                            // 34 + 3 dB clamped
                        Case{0, 0, true, 288},                               // floored to 100 %
                        Case{50, 0, false, 160}}) {
    EXPECT_EQ(GainCode4640(c.gain, c.mode, c.deep), c.code) << c.gain << " " << int(c.mode) << c.deep;
  }
}

TEST(Sensor4640Arithmetic, RegionRule) {
  struct Case {
    RoiRect in;
    uint8_t mode;
    bool deep;
    RoiRect out;
  };
  for (const Case& c : {Case{{100, 101, 200, 301}, 0, false, {96, 100, 336, 340}},
                        Case{{0, 0, 0, 0}, 0, false, {0, 0, 4632, 3506}},
                        Case{{0, 0, 0, 0}, 1, false, {0, 0, 0, 0}},  // rounded only outside the 8-bit full readout
                        Case{{100, 101, 200, 301}, 0, true, {96, 100, 216, 302}},
                        Case{{4600, 3400, 4632, 3506}, 0, false, {4392, 3266, 4632, 3506}}}) {
    EXPECT_EQ(AlignRoi4640(c.in, c.mode, c.deep), c.out) << c.in.left << " " << c.in.top << " " << int(c.mode);
  }
}

TEST(Sensor4640Arithmetic, WindowRowsByModeAndDepth) {
  EXPECT_EQ(RowsOf(WindowList4640(2304, 1750, 60, 10, 1, false), kTargetFpga),
            (Rows{{0xA200, 384}, {0xA400, 1750}, {0xA600, 27}, {0xA800, 22}}));
  EXPECT_EQ(RowsOf(WindowList4640(1536, 1168, 0, 10, 2, true)).back(), (std::pair<uint16_t, uint16_t>{0xA800, 18}));
  EXPECT_EQ(RowsOf(WindowList4640(480, 240, 96, 100, 0, false)),
            (Rows{{0x218, 268}, {0x21C, 269}, {0x21E, 268}, {0x2DC, 134}, {0x2DD, 389}, {0xFFFF, 10},
                  {0xA200, 60}, {0xA400, 240}, {0xA600, 22}, {0xA800, 20}}));
  EXPECT_EQ(RowsOf(WindowList4640(480, 240, 96, 100, 0, true), kTargetFpga),
            (Rows{{0xA200, 60}, {0xA400, 240}, {0xA600, 22}, {0xA800, 120}}));
}

}  // namespace
}  // namespace ostrel::models::cooled_b
