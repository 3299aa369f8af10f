// The 4128 x 2808 arithmetic of the later board without the I/O block against the
// cameras' numbers, per row: line lengths, exposure with the long-exposure form, gain
// stages, the window lists and the region rule.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "models/cooled_b/family_4128.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;

TEST(Sensor4128Arithmetic, LineLengthsOfBothTables) {
  struct Case {
    const Sensor4128Row* row;
    uint16_t level;
    uint8_t mode;
    bool deep, usb3;
    uint32_t line;
  };
  for (const Case& c : {Case{&kTB23, 0, 0, false, true, 2480}, Case{&kTB23, 0, 1, true, false, 63000},
                        Case{&kTB23, 2, 2, true, true, 720}, Case{&kTB23, 1, 3, false, false, 1920},
                        Case{&kTB23, 3, 0, false, true, 736}, Case{&kTB35, 0, 0, false, true, 10000},
                        Case{&kTB34, 1, 1, true, true, 8700}, Case{&kTB35, 2, 3, true, false, 2400},
                        Case{&kTB34, 2, 6, false, true, 820}, Case{&kTB35, 5, 0, true, true, 736}}) {
    EXPECT_EQ(c.row->line_length(c.level, c.mode, c.deep, c.usb3), c.line)
        << c.row->frame.label << " " << c.level << " " << int(c.mode) << " " << c.deep << " " << c.usb3;
  }
}

TEST(Sensor4128Arithmetic, ExposureWithTheLongForm) {
  struct Case {
    const Sensor4128Row* row;
    uint8_t mode;
    uint32_t time_us, line_length, height;
    uint32_t lines, frame, shutter, multiplier;
  };
  const Case cases[] = {
      {&kTB35, 0, 10000, 5300, 2808, 113, 1504, 1391, 0},
      {&kTB35, 0, 6000000, 5300, 2808, 67925, 67, 8, 0x03E7},  // above 65535 lines: units of 1000
      {&kTB35, 0, 10000, 0, 2808, 1, 1504, 1503, 0},           // no line length: the minimum
      {&kTB34, 2, 10000, 3280, 1080, 183, 1200, 1017, 0},
      {&kTB23, 0, 10000, 2480, 5616, 242, 5716, 5474, 0},      // the all-pixel margin of 12
      {&kTB23, 0, 10000, 0, 5616, 4, 5716, 5712, 0},
      {&kTB23, 1, 1000000, 3900, 2808, 15385, 15393, 8, 0},    // longer than the frame
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " " << c.time_us << " L " << c.line_length);
    const cooled_a::A6FirstExposure x =
        cooled_a::A6FirstExposureOf(c.row->form, c.row->readouts[c.mode], c.time_us, c.line_length, c.height);
    EXPECT_EQ(x, (cooled_a::A6FirstExposure{c.lines, c.frame, c.shutter, c.multiplier}));
    const Rows rows = RowsOf(cooled_a::A6FirstExposureList(x));
    EXPECT_EQ(rows, (Rows{{0x302B, 1},
                          {0x302C, c.shutter & 0xFF},
                          {0x302D, c.shutter >> 8},
                          {0x300E, c.multiplier & 0xFF},
                          {0x300F, c.multiplier >> 8},
                          {0x30A9, c.frame & 0xFF},
                          {0x30AA, (c.frame >> 8) & 0xFF},
                          {0x30AB, (c.frame >> 16) & 0x0F},
                          {0x302B, 0}}));
  }
}

TEST(Sensor4128Arithmetic, GainStagesByRowModeAndConversionGain) {
  struct Case {
    const Sensor4128Row* row;
    uint8_t mode;
    uint32_t gain;
    int32_t cg;
    uint16_t code;
    uint8_t stage;
  };
  for (const Case& c : {Case{&kTB23, 0, 100, 0, 1536, 0},    // the all-pixel mode counts 4x
                        Case{&kTB23, 1, 100, 0, 0, 0},       Case{&kTB23, 1, 2500, 0, 1884, 1},
                        Case{&kTB23, 1, 16000, 1, 1996, 3},  // no limit at 160
                        Case{&kTB35, 0, 16000, 0, 1945, 3},  Case{&kTB35, 0, 16000, 1, 1945, 3},  // limited to 160
                        Case{&kTB34, 2, 50, 0, 0, 0},        // below unity as unity
                        Case{&kTB34, 2, 0, 0, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " mode " << int(c.mode) << " " << c.gain << " cg " << c.cg);
    EXPECT_EQ(GainOf4128(*c.row, c.mode, c.gain, c.cg), (cooled_a::A6FirstGain{c.code, c.stage}));
  }
}

TEST(Sensor4128Arithmetic, WindowListsByRowAndMode) {
  const Window4128 tb35 = WindowOf4128(kTB35, 1, 4096, 2160, 0, 0);
  EXPECT_EQ(RowsOf(tb35.sensor, kTargetSensor20),
            (Rows{{0x3034, 0}, {0x3035, 1}, {0x3036, 48}, {0x3037, 0}, {0x3038, 0x80}, {0x3039, 0x10}, {0x30DD, 1},
                  {0x30E0, 0}, {0x30E1, 0}, {0x30DE, 0}, {0x30DF, 0}, {0x30E2, 0}, {0x312F, 0x10}, {0x3130, 0x90},
                  {0x3131, 0x08}, {0x3132, 0x80}, {0x3133, 0x08}}));
  EXPECT_EQ((std::vector<uint16_t>(tb35.output, tb35.output + 4)), (std::vector<uint16_t>{512, 2160, 4, 10}));
  const Window4128 tb23 = WindowOf4128(kTB23, 0, 8184, 5616, 0, 0);
  const Rows all = RowsOf(tb23.sensor);
  ASSERT_EQ(all.size(), 17u);
  EXPECT_EQ(all[2], (std::pair<uint16_t, uint16_t>{0x3036, 96}));
  EXPECT_EQ(all[5], (std::pair<uint16_t, uint16_t>{0x3039, 0x20}));
  EXPECT_EQ(all[12], (std::pair<uint16_t, uint16_t>{0x312F, 0x20}));
  EXPECT_EQ(all[14], (std::pair<uint16_t, uint16_t>{0x3131, 0x16}));
  EXPECT_EQ((std::vector<uint16_t>(tb23.output, tb23.output + 4)), (std::vector<uint16_t>{1023, 5616, 8, 4}));
  // A region in mode 0 of the colour board: top and bottom cut in 4-row units.
  const Rows tb34 = RowsOf(WindowOf4128(kTB34, 0, 1200, 1400, 240, 100).sensor);
  EXPECT_EQ(tb34[4], (std::pair<uint16_t, uint16_t>{0x3038, (1200 + 240 + 136) & 0xFF}));
  EXPECT_EQ(tb34[7], (std::pair<uint16_t, uint16_t>{0x30E0, 25}));
  EXPECT_EQ(tb34[9], (std::pair<uint16_t, uint16_t>{0x30DE, ((2778 - 1400) / 4) & 0xFF}));
  EXPECT_EQ(tb34[10], (std::pair<uint16_t, uint16_t>{0x30DF, ((2778 - 1400) / 4) >> 8}));
  EXPECT_EQ(tb34[13], (std::pair<uint16_t, uint16_t>{0x3130, (1400 + 62) & 0xFF}));
  // The binned modes program only the camera's window, packed as double lines.
  const Window4128 binned = WindowOf4128(kTB34, 2, 2048, 1080, 16, 4);
  EXPECT_TRUE(binned.sensor.triples().empty());
  EXPECT_EQ((std::vector<uint16_t>(binned.output, binned.output + 4)), (std::vector<uint16_t>{256, 1080, 6, 14}));
  EXPECT_EQ(binned.pack_width, 4096u);
  EXPECT_EQ(binned.pack_height, 540u);
  // Above mode 3 the all-pixel board takes the binned form, the colour boards nothing.
  EXPECT_TRUE(WindowOf4128(kTB23, 5, 1360, 720, 0, 0).has_output);
  EXPECT_FALSE(WindowOf4128(kTB35, 5, 1360, 720, 0, 0).has_output);
}

TEST(Sensor4128Arithmetic, RegionRule) {
  struct Case {
    const Sensor4128Row* row;
    uint8_t mode;
    RoiRect in, out;
  };
  for (const Case& c : {Case{&kTB35, 0, {100, 10, 110, 20}, {96, 8, 216, 1400}},
                        Case{&kTB23, 1, {100, 10, 110, 20}, {96, 8, 216, 72}},
                        Case{&kTB34, 1, {0, 0, 0, 0}, {0, 0, 4096, 2160}},
                        Case{&kTB23, 0, {0, 0, 0, 0}, {0, 0, 8184, 5616}},
                        Case{&kTB35, 2, {100, 10, 110, 20}, {96, 8, 112, 20}}}) {  // rounding only
    const RoiRect r = AlignRoiNoIo4128(*c.row, c.mode, c.in);
    EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int32_t>{c.out.left, c.out.top, c.out.right, c.out.bottom}))
        << c.row->frame.label << " mode " << int(c.mode);
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_b
