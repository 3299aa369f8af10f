// The 4640 x 3506 monochrome arithmetic: exposure lines, frame length and shutter (the
// stretch past the margin, line length 0, the 32-bit end), the gain code and its clamps,
// line lengths by link, mode and depth, the window rows, the transfer layout and the
// region rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "models/cooled_c/sensor_4640.h"

namespace ostrel::models::cooled_c {
namespace {

using Rows = std::vector<HwTriple>;

HwTriple F(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }
HwTriple S(uint16_t reg, uint16_t value) { return {kTargetSensor34, reg, value}; }

TEST(Sensor4640Arithmetic, ExposureLinesFrameAndShutter) {
  struct Case {
    const char* name;
    uint32_t time_us, line, height;
    uint8_t mode;
    bool deep;
    Exposure4640 e;
  };
  const Case cases[] = {
      {"to nearest: 54000 / 6440 = 8.39", 1000, 6440, 3506, 0, false, {8, 3809, 3801}},
      {"rounded up at the half: 3220 ticks of 6440", 0, 6440, 3506, 0, false, {1, 3809, 3808}},
      {"window height sets the frame", 1000, 660, 240, 0, false, {82, 543, 461}},
      {"high depth: 3710 whatever the window", 1000, 660, 240, 0, true, {82, 3710, 3628}},
      {"half scale: 2051", 1000, 600, 3506, 1, true, {90, 2051, 1961}},
      {"third scale: 1540", 1000, 600, 3506, 2, false, {90, 1540, 1450}},
      {"one line below the margin fits", 0, 1, 3506, 2, false, {1, 1540, 1539}},
      {"at the margin: stretched to lines + 10", 28350, 1000, 3506, 2, false, {1531, 1541, 10}},
      {"long: stretched", 10000000, 660, 3506, 0, false, {818182, 818192, 10}},
      {"line length 0: one line", 1000, 0, 3506, 0, false, {1, 3809, 3808}},
      {"at the 32-bit end: frame length saturates", 0xFFFFFFFF, 54, 3506, 0, false, {0xFFFFFFFF, 0xFFFFFFFF, 10}},
      {"past 32 bits: one line", 0xFFFFFFFF, 53, 3506, 0, false, {1, 3809, 3808}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureOf4640(c.time_us, c.line, c.height, c.mode, c.deep), c.e);
  }
  EXPECT_EQ(ExposureList4640({.lines = 5, .vmax = 0x12345, .shs = 0x2468}).triples(),
            (Rows{S(0x56, 0), S(0x57, 0x0468), F(0x4000, 1), F(0x4100, 0x2345)}));
}

TEST(Sensor4640Arithmetic, GainCodeAndClamps) {
  struct Case {
    const char* name;
    uint32_t gain;
    uint8_t mode;
    bool deep;
    uint16_t code;
  };
  const Case cases[] = {
      {"100 % at 8 bits: the lower clamp", 100, 0, false, 160},
      {"100 % in mode 0 at high depth: +3 dB", 100, 0, true, 288},
      {"100 % half scale at high depth: -9 dB", 100, 1, true, 160},
      {"400 % at 8 bits: 12.04 dB - 9", 400, 0, false, 288},
      {"1000 % at high depth", 1000, 0, true, 501},
      {"10000 %: the upper clamp", 10000, 0, false, 576},
      {"1 %: the lowest code, not a wrapped one", 1, 0, true, 160},
      {"0 %: the lowest code", 0, 0, true, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GainCode4640(c.gain, c.mode, c.deep), c.code);
  }
}

TEST(Sensor4640Arithmetic, LineLengthsByLinkModeAndDepth) {
  struct Case {
    uint16_t level;
    uint8_t mode;
    bool deep, usb3;
    uint32_t line;
  };
  const Case cases[] = {
      {0, 0, false, true, 1980},  {0, 0, true, true, 3960},   {3, 0, true, true, 1320},
      {2, 1, false, true, 900},   {2, 2, true, true, 960},    {3, 1, false, true, 600},
      {3, 1, true, true, 720},    {3, 2, true, true, 600},    {0, 0, false, false, 11880},
      {1, 0, true, false, 18480}, {3, 0, true, false, 15840}, {1, 1, false, false, 7200},
      {1, 1, true, false, 14400}, {2, 2, true, false, 5400},  {3, 1, true, false, 7200},
      {4, 0, false, true, 6440},  {0xFFFF, 2, true, false, 6440},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.level << " mode " << int(c.mode) << " deep " << c.deep
                                    << " usb3 " << c.usb3);
    EXPECT_EQ(LineLength4640(c.level, c.mode, c.deep, c.usb3), c.line);
  }
}

TEST(Sensor4640Arithmetic, WindowRowsAndTransferLayout) {
  // Mode 0 at 8 bits: the sensor crops the rows, the camera the columns.
  EXPECT_EQ(WindowList4640(0, false, 480, 240, 48, 100).triples(),
            (Rows{S(0x218, 268), S(0x21C, 269), S(0x21E, 268), S(0x2DC, 135), S(0x2DD, 390), S(0x209, 320),
                  {kTargetWait, kTargetWait, 10}, F(0xA200, 120), F(0xA400, 240), F(0xA600, 25), F(0xA800, 20)}));
  struct Fixed {
    uint8_t mode;
    bool deep;
    Rows rows;
  };
  const Fixed fixed[] = {
      {0, true, {F(0xA200, 1160), F(0xA400, 3506), F(0xA600, 13), F(0xA800, 22)}},
      {1, false, {F(0xA200, 576), F(0xA400, 1750), F(0xA600, 15), F(0xA800, 14)}},
      {2, true, {F(0xA200, 384), F(0xA400, 1160), F(0xA600, 15), F(0xA800, 14)}},
  };
  for (const Fixed& f : fixed) {
    SCOPED_TRACE(int(f.mode));
    EXPECT_EQ(WindowList4640(f.mode, f.deep, 240, 240, 24, 2).triples(), f.rows);
  }

  struct Layout {
    const char* name;
    uint32_t w, h;
    bool deep;
    Rows rows;
  };
  const Layout layouts[] = {
      // 4640 bytes: 9 blocks and 4 words; 10 blocks a line.
      {"full, 8 bits", 4640, 3506, false, {F(0x5A00, 4 * 256 + 9), F(0x5C00, 35060 & 0xFFFF), F(0x5E00, 0)}},
      // 9280 bytes: 18 blocks and 8 words; 19 x 3506 = 66614 crosses 16 bits.
      {"full, high depth", 4640, 3506, true, {F(0x5A00, 8 * 256 + 18), F(0x5C00, 66614 & 0xFFFF), F(0x5E00, 1)}},
      {"whole blocks only", 1536, 1160, false, {F(0x5A00, 3), F(0x5C00, 3480), F(0x5E00, 0)}},
      {"under one block", 240, 240, false, {F(0x5A00, 30 * 256), F(0x5C00, 240), F(0x5E00, 0)}},
  };
  for (const Layout& c : layouts) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TransferLayout4640(c.w, c.h, c.deep).triples(), c.rows);
  }
}

TEST(Sensor4640Arithmetic, RegionRule) {
  struct Case {
    const char* name;
    RoiRect in;
    uint8_t mode;
    bool deep;
    RoiRect out;
  };
  const Case cases[] = {
      {"24 columns, even rows", {30, 101, 500, 503}, 0, false, {24, 100, 504, 504}},
      {"all zero: the full frame", {0, 0, 0, 0}, 0, false, {0, 0, 4640, 3506}},
      {"narrow: grown right", {48, 0, 96, 400}, 0, false, {48, 0, 288, 400}},
      {"narrow at the right edge: grown left", {4560, 3400, 4608, 3500}, 0, false, {4368, 3260, 4608, 3500}},
      {"high depth: always the full frame", {24, 2, 480, 482}, 0, true, {0, 0, 4640, 3506}},
      {"half scale: its full frame", {24, 2, 480, 482}, 1, false, {0, 0, 2304, 1750}},
      {"third scale: its full frame", {0, 0, 0, 0}, 2, true, {0, 0, 1536, 1160}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AlignRoi4640(c.in, c.mode, c.deep), c.out);
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_c
