// Cameras 1476 (the 0x0608 sensor in four centred crops) and 1524 (the 0x3308 sensor,
// full and binned 2x) without a device: the exposure rows at each camera's registers
// (their lines, frame length and shutter cases are rows of the class's exposure table
// in model_149b_arithmetic_test.cpp); gain to codes with 1524's conversion gain; line
// length by speed and resolution; the window and interface-chip crop rows by
// resolution; the region alignment; and the given rows of their own tables. Expected
// values are worked out by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "models/cmos_a/model_149b.h"

namespace ostrel::models::cmos_a {
namespace {

using Words1476 = std::vector<uint16_t>;

// One list each: the shutter (low, high, 0) then the frame length (bits 0-7, 8-15, 16-19),
// at each camera's own registers.
TEST(Exposure1476Rows, ShutterThenFrameLengthAtEachCamerasRegisters) {
  EXPECT_EQ(
      ExposureOf149B(kCModel1476, 7200, 1520, 0, 100000).rows,
      (Words1476{0x3058, 0xC2, 0x3059, 0x03, 0x305A, 0, 0x3030, 0x72, 0x3031, 0x06, 0x3032, 0}));
  EXPECT_EQ(ExposureOf149B(kCModel1524, 24, 1520, 0, 0xFFFF7).rows,
            (Words1476{0x3050, 8, 0x3051, 0, 0x3052, 0, 0x3028, 0xFF, 0x3029, 0xFF, 0x302A, 0x0F}));
}

TEST(Gain1476, CodesAtUnityFloorAnd1524sConversionGain) {
  struct Case {
    const Row149B* row;
    uint16_t percent;
    uint8_t conversion_gain;
    Words1476 rows;
  };
  const Case kCases[] = {
      {&kCModel1476, 100, 0, {0x30E8, 0, 0x30E9, 0}},
      {&kCModel1476, 200, 0, {0x30E8, 20, 0x30E9, 0}},
      {&kCModel1476, 5000, 0, {0x30E8, 113, 0x30E9, 0}},
      // Below unity the log would be negative: the floor holds the code at 0.
      {&kCModel1476, 50, 0, {0x30E8, 0, 0x30E9, 0}},
      {&kCModel1476, 0, 0, {0x30E8, 0, 0x30E9, 0}},
      // 1476 has no conversion-gain factor in its gain.
      {&kCModel1476, 100, 1, {0x30E8, 0, 0x30E9, 0}},
      // 1524: high conversion gain at 100 % writes the code of 324 % and 0x3030 = 1.
      {&kCModel1524, 100, 1, {0x3030, 1, 0x3070, 34, 0x3071, 0}},
      {&kCModel1524, 100, 0, {0x3030, 0, 0x3070, 0, 0x3071, 0}},
      {&kCModel1524, 800, 1, {0x3030, 1, 0x3070, 94, 0x3071, 0}},
      {&kCModel1524, 50, 0, {0x3030, 0, 0x3070, 0, 0x3071, 0}},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(GainRows149B(*c.row, c.percent, c.conversion_gain), c.rows)
        << c.row->frame.label << " " << c.percent << " cg " << int(c.conversion_gain);
  }
}

TEST(LineLength1476, BySpeedAndResolution) {
  struct Case {
    const Row149B* row;
    uint16_t level;
    uint8_t index;
    uint16_t length;
  };
  const Case kCases[] = {
      {&kCModel1476, 0, 0, 7200},
      {&kCModel1476, 0, 1, 5400},
      {&kCModel1476, 0, 2, 4400},
      {&kCModel1476, 0, 3, 3600},
      {&kCModel1476, 1, 0, 5400},
      {&kCModel1476, 1, 2, 3300},
      {&kCModel1476, 2, 1, 2700},
      {&kCModel1476, 2, 3, 1800},
      // A level above 2 takes level 2's; an index above 3 index 3's.
      {&kCModel1476, 9, 7, 1800},
      {&kCModel1524, 0, 0, 5000},
      {&kCModel1524, 0, 1, 1400},
      {&kCModel1524, 1, 0, 3750},
      {&kCModel1524, 1, 1, 1050},
      {&kCModel1524, 2, 0, 1800},
      {&kCModel1524, 2, 1, 500},
      // Every index other than 0 is the binned one's.
      {&kCModel1524, 0, 3, 1400},
      {&kCModel1524, 5, 2, 500},
  };
  for (const Case& c : kCases) {
    // Both cameras are USB 2 records; the line lengths do not depend on the mode.
    for (bool usb3 : {false, true}) {
      EXPECT_EQ(LineLengthOf149B(*c.row, c.level, usb3, c.index), c.length)
          << c.row->frame.label << " level " << c.level << " index " << int(c.index);
    }
  }
}

TEST(Window1476, SensorWindowAndCropByResolution) {
  struct Case {
    const char* name;
    const Row149B* row;
    uint8_t index;
    uint16_t w, h, x, y;
    Words1476 sensor;
    Words1476 bridge;
  };
  const Case kCases[] = {
      // x + 36, y + 60; v = 60 + 6 + 1538 capped at 1604; y below 110: 0 and 0.
      {"M1476 full frame",
       &kCModel1476,
       0,
       2688,
       1520,
       0,
       0,
       {0x302C, 36,     0x302D, 0,      0x302E, 0x98,   0x302F, 0x0A,   0x3056, 0x02,   0x3057,
        0x06,   0x3074, 60,     0x3075, 0,      0x3076, 0x02,   0x3077, 0x06,   0x30C6, 0,
        0x30C7, 0,      0x30CE, 0,      0x30CF, 0,      0x30D8, 0x44,   0x30D9, 0x06},
       {0x2710, 0x73, 0x2720, 0x0C, 0x2721, 0, 0x2722, 0x1E, 0x2723, 0, 0x2724, 0x80, 0x2725, 0x0A,
        0x2726, 0xF0, 0x2727, 0x05}},
      // The smallest crop: x + 708, y + 440 (past 110: 18 and 100), v = 440 + 6 + 778.
      {"M1476 crop 3",
       &kCModel1476,
       3,
       1344,
       760,
       0,
       0,
       {0x302C, 0xC4,   0x302D, 0x02,   0x302E, 0x58,   0x302F, 0x05,   0x3056, 0x0A,   0x3057,
        0x03,   0x3074, 0xB8,   0x3075, 0x01,   0x3076, 0x0A,   0x3077, 0x03,   0x30C6, 18,
        0x30C7, 0,      0x30CE, 100,    0x30CF, 0,      0x30D8, 0xC8,   0x30D9, 0x04},
       {0x2710, 0x73, 0x2720, 0x0C, 0x2721, 0, 0x2722, 0x1E, 0x2723, 0, 0x2724, 0x40, 0x2725, 0x05,
        0x2726, 0xF8, 0x2727, 0x02}},
      // Binned: origin and size doubled (2 x (320 + 8), 2 x (32 + 10)); the chip crops at 4, 16.
      {"M1524 binned region",
       &kCModel1524,
       1,
       320,
       32,
       10,
       4,
       {0x303C, 20, 0x303D, 0, 0x303E, 0x90, 0x303F, 0x02, 0x3044, 8, 0x3045, 0, 0x3046, 84, 0x3047,
        0},
       {0x2710, 0x73, 0x2720, 4, 0x2721, 0, 0x2722, 0x10, 0x2723, 0, 0x2724, 0x40, 0x2725, 0x01,
        0x2726, 32, 0x2727, 0}},
      {"M1524 full frame",
       &kCModel1524,
       0,
       2688,
       1520,
       0,
       0,
       {0x303C, 0, 0x303D, 0, 0x303E, 0x90, 0x303F, 0x0A, 0x3044, 0, 0x3045, 0, 0x3046, 0x04,
        0x3047, 0x06},
       {0x2710, 0x73, 0x2720, 8, 0x2721, 0, 0x2722, 0x20, 0x2723, 0, 0x2724, 0x80, 0x2725, 0x0A,
        0x2726, 0xF0, 0x2727, 0x05}},
  };
  for (const Case& c : kCases) {
    const Window149B win = WindowOf149B(*c.row, c.index, c.w, c.h, c.x, c.y);
    EXPECT_EQ(win.sensor, c.sensor) << c.name;
    EXPECT_EQ(win.bridge, c.bridge) << c.name;
  }
}

TEST(AlignRoi1476, ColumnsOf24RowsOf2AtLeast320By32) {
  struct Case {
    const Row149B* row;
    uint8_t index;
    RoiRect in, out;
  };
  const Case kCases[] = {
      {&kCModel1476, 0, {0, 0, 100, 10}, {0, 0, 320, 32}},
      {&kCModel1524, 0, {0, 0, 100, 10}, {0, 0, 320, 32}},
      // A left edge of 30 becomes 24, an odd top goes up, an odd bottom down.
      {&kCModel1476, 0, {30, 3, 700, 101}, {24, 2, 720, 102}},
      // All zero: the whole resolution.
      {&kCModel1476, 2, {0, 0, 0, 0}, {0, 0, 1512, 1512}},
      {&kCModel1524, 1, {0, 0, 0, 0}, {0, 0, 1344, 760}},
      // Too narrow near the right edge: widened to the left.
      {&kCModel1476, 3, {1320, 740, 1344, 760}, {1024, 728, 1344, 760}},
  };
  for (const Case& c : kCases) {
    const RoiRect r = AlignRoi149B(*c.row, c.index, c.in);
    EXPECT_EQ((std::vector<int32_t>{r.left, r.top, r.right, r.bottom}),
              (std::vector<int32_t>{c.out.left, c.out.top, c.out.right, c.out.bottom}))
        << c.row->frame.label << " " << c.in.left << "," << c.in.top << "," << c.in.right << ","
        << c.in.bottom;
  }
}

// The tables' lengths and every given row; the interface chip's 61st row per camera.
TEST(Tables1476, GivenRowsAndLengths) {
  const auto pair = [](std::span<const uint16_t> t, size_t i) {
    return std::pair<uint16_t, uint16_t>{t[2 * i], t[2 * i + 1]};
  };
  using P = std::pair<uint16_t, uint16_t>;
  const std::span<const uint16_t> a76 = SetupTableA149B(kCModel1476);
  ASSERT_EQ(a76.size(), 2u * 26);
  EXPECT_EQ(pair(a76, 0), (P{0x300C, 0x3B}));
  EXPECT_EQ(pair(a76, 15), (P{0x3A1F, 0x01}));
  EXPECT_EQ(pair(a76, 25), (P{0x3A29, 0x00}));
  const std::span<const uint16_t> b76 = SetupTableB149B(kCModel1476);
  ASSERT_EQ(b76.size(), 2u * 78);
  const P head76[] = {{0x30BE, 0x5E}, {0x30BF, 0x06}, {0x31A1, 0x00},
                      {0x31D4, 0x30}, {0x31D5, 0x30}, {0x3202, 0x02}};
  const P tail76[] = {{0x3797, 0x07}, {0x3798, 0xBF}, {0x3798, 0x07}, {0x37B0, 0x37}};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(pair(b76, i), head76[i]) << i;
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(pair(b76, 74 + i), tail76[i]) << i;
  EXPECT_EQ(ModeTable149B(kCModel1476).size(), 2u * 10);
  EXPECT_EQ(WindowModeTable149B(kCModel1476, 2).size(), 2u * 21);
  EXPECT_EQ(StartTable149B(kCModel1476).size(), 2u * 5);

  EXPECT_TRUE(SetupTableA149B(kCModel1524).empty());
  const std::span<const uint16_t> a24 = SetupTableB149B(kCModel1524);
  ASSERT_EQ(a24.size(), 2u * 128);
  const P head24[] = {{0x3148, 0x00}, {0x3412, 0x01}, {0x3460, 0x21},
                      {0x3492, 0x08}, {0x3930, 0x01}, {0x3B1D, 0x17}};
  const P tail24[] = {{0x4563, 0x22}, {0x4564, 0x22}, {0x4E30, 0x01},
                      {0x4E31, 0x00}, {0x4E32, 0x03}, {0x4E33, 0x02}};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(pair(a24, i), head24[i]) << i;
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(pair(a24, 122 + i), tail24[i]) << i;
  const std::span<const uint16_t> g24 = ModeTable149B(kCModel1524);
  ASSERT_EQ(g24.size(), 2u * 19);
  EXPECT_EQ(pair(g24, 0), (P{0x30DC, 0x00}));
  EXPECT_EQ(pair(g24, 2), (P{0x3020, 0x01}));
  EXPECT_EQ(pair(g24, 18), (P{0x30CD, 0x30}));
  EXPECT_EQ(WindowModeTable149B(kCModel1524, 0).size(), 2u * 7);
  EXPECT_EQ(WindowModeTable149B(kCModel1524, 1).size(), 2u * 6);
  EXPECT_EQ(StartTable149B(kCModel1524).size(), 2u * 4);

  // The 14E3 and 149B tables these cameras sit beside keep their own rows.
  EXPECT_EQ(pair(SetupTableB149B(kCModel14E3), 5), (P{0x3CBC, 0xFF}));
  EXPECT_EQ(ModeTable149B(kCModel14E3).size(), 2u * 17);
  EXPECT_EQ(pair(SetupTableB149B(kCModel149B), 74).first, 0x3600 + 68);

  for (const auto& [row, value] : {std::pair{&kCModel1476, 0x02}, std::pair{&kCModel1524, 0x01}}) {
    const std::span<const uint16_t> bridge = BridgeTable149B(*row);
    ASSERT_EQ(bridge.size(), 2u * 70);
    EXPECT_EQ(pair(bridge, 60), (P{0x275A, uint16_t(value)})) << row->frame.label;
  }
  // Identity at the sensor start.
  EXPECT_EQ(kCModel1476.chip_reg, 0x3429);
  EXPECT_EQ(kCModel1476.chip_id, 0x0608);
  EXPECT_EQ(kCModel1524.chip_reg, 0x3CBC);
  EXPECT_EQ(kCModel1524.chip_id, 0x3308);
}

}  // namespace
}  // namespace ostrel::models::cmos_a
