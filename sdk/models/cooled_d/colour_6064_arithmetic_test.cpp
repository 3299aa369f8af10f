// The 6064 x 4040 colour camera's arithmetic against the camera's numbers: readout lists,
// window rows, line periods, exposure (low noise halving the line clock, stretching with
// shutter 2 or 3, the sequencer's shutter 3, the caps at 32 bits, line period 0), gain
// codes with the gain floor, and the thermometer's words.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "base/sensor/sensor_test_support.h"
#include "models/cooled_d/colour_6064.h"
#include "models/frame/testing/hw_rows.h"
#include "win/virtual_clock.h"

namespace ostrel::models::cooled_d {
namespace {

using Pairs = ostrel::testing::Rows;
Pairs PairsOf(const HwList& l) {
  return ostrel::testing::RowsOf(l, kTargetFpga);
}
std::pair<uint16_t, uint16_t> S(uint8_t page, uint8_t address, uint8_t data) {
  return {uint16_t(0x1000 + page), uint16_t(address << 8 | data)};
}

TEST(Colour6064Arithmetic, ReadoutListsOfEachReadout) {
  const std::pair<uint8_t, uint8_t> modes[] = {{0, 0x29}, {1, 0x39}, {2, 0x2F}};
  for (const auto& [index, mode] : modes) {
    SCOPED_TRACE(int(index));
    const auto list = kD11.modes[index];
    ASSERT_EQ(list.size(), 153u);
    EXPECT_EQ(list.front(), (HwTriple{kTargetFpga, 0x1000, uint16_t(0x0100 | mode)}));
    const HwTriple tail[] = {{kTargetFpga, 0x1007, 0x9E08},
                             {kTargetFpga, 0x1007, 0x9F10},
                             {kTargetFpga, 0x1008, 0xB600},
                             {kTargetFpga, 0x1008, 0xB700}};
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(list[149 + k], tail[k]) << k;
    // Only sensor pages 0, 2, 4, 5, 6, 7 and 8, and no row between first and tail on a
    // register the driver writes itself (all of those lie below 0x60 or above 0x9D).
    for (size_t i = 1; i < 149; ++i) {
      const uint16_t page = uint16_t(list[i].reg - 0x1000);
      EXPECT_TRUE(page == 0 || page == 2 || (page >= 4 && page <= 8)) << i;
      const uint16_t address = list[i].value >> 8;
      EXPECT_TRUE(address >= 0x60 && address < 0x9E) << i;
    }
  }
  EXPECT_EQ(Readout6064(7), 0);  // any other index reads the full sensor
}

TEST(Colour6064Arithmetic, WindowRowsOfEachReadout) {
  struct Case {
    uint8_t index;
    uint32_t w, h, x, y;
    uint32_t first, rows;  // the sensor's first row and row pairs
    uint16_t column, mode;
  };
  const Case cases[] = {
      // 256 x 100 at (64, 10): first row y + 59, 2y + 61, 3y + 63; (h + 40) / 2 row pairs.
      {0, 256, 100, 64, 10, 69, 70, 16, 0x2F},
      {1, 256, 100, 64, 10, 81, 70, 17, 0x29},
      {2, 256, 100, 64, 10, 93, 70, 16, 0x1F},
      // Rows past 255 carry into the high bytes: 3 x 300 + 63 = 963, (1342 + 40) / 2 = 691.
      {2, 2016, 1342, 0, 300, 963, 691, 0, 0x1F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "index " << int(c.index) << " y " << c.y);
    const Pairs expect = {S(0, 0x22, uint8_t(c.first)), S(0, 0x23, uint8_t(c.first >> 8)),
                          S(0, 0x24, uint8_t(c.rows)),  S(0, 0x25, uint8_t(c.rows >> 8)),
                          {0xA200, uint16_t(c.w / 4)},  {0xA400, uint16_t(c.h)},
                          {0xA600, c.column},           {0xA800, c.mode}};
    EXPECT_EQ(PairsOf(WindowList6064(c.index, c.w, c.h, c.x, c.y)), expect);
  }
}

TEST(Colour6064Arithmetic, LinePeriodsBySpeedLinkReadoutAndDepth) {
  struct Case {
    uint16_t speed;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t line;
  };
  const Case cases[] = {{0, true, 0, true, 4400},   {0, true, 0, false, 2200},
                        {0, false, 0, true, 28320}, {1, true, 1, false, 1200},
                        {1, false, 2, true, 5944},  {2, true, 2, false, 450},
                        {9, true, 1, false, 900},   {2, false, 0, false, 7080}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.speed << " " << c.usb3 << " " << int(c.index) << " " << c.deep);
    EXPECT_EQ(LineLengthOfLarge(*kD11.lines, c.speed, c.usb3, c.index, c.deep, false), c.line);
    // Low noise does not change the line period.
    EXPECT_EQ(LineLengthOfLarge(*kD11.lines, c.speed, c.usb3, c.index, c.deep, true), c.line);
  }
}

TEST(Colour6064Arithmetic, ExposureLinesFrameAndShutter) {
  struct Case {
    const char* what;
    uint32_t time_us;
    Timing6064 t;
    bool sequencer;
    uint32_t lines, frame, shutter;
    int64_t less_300ms;
  };
  const Case cases[] = {
      {"2.2 ms, low noise off: 72 lines",
       2200,
       {2200, 4040, 0, false},
       false,
       72,
       4096,
       2012,
       2200ll * 4096 - 21600000},
      {"low noise on counts half the lines",
       2200,
       {2200, 4040, 0, true},
       false,
       36,
       4096,
       2030,
       2200ll * 4096 - 10800000},
      {"rounded to the nearest line",
       1000,
       {2200, 4040, 0, false},
       false,
       33,
       4096,
       2031,
       2200ll * 4096 - 21600000},
      {"0 us: one line", 0, {2200, 4040, 0, false}, false, 1, 4096, 2047, 2200ll * 4096 - 21600000},
      {"line period 0: one line, no division",
       1000,
       {0, 4040, 0, false},
       false,
       1,
       4096,
       2047,
       -21600000},
      {"10 s stretches the full readout, shutter 2",
       10000000,
       {2200, 4040, 0, false},
       false,
       327273,
       327275,
       2,
       2200ll * 327275 - 21600000},
      {"the 3 x 3 readout stretches as the full one",
       10000000,
       {800, 1342, 2, false},
       false,
       900000,
       900002,
       2,
       800ll * 900002 - 21600000},
      {"the 2 x 2 readout three lines past, shutter 3",
       10000000,
       {1500, 2012, 1, false},
       false,
       480000,
       480003,
       3,
       1500ll * 480003 - 21600000},
      {"2 x 2 short",
       1000,
       {1500, 2012, 1, false},
       false,
       48,
       2068,
       1010,
       1500ll * 2068 - 21600000},
      {"near 32 bits the frame is two lines past",
       119304647,
       {1, 4040, 0, true},
       false,
       0xFFFFFFFC,
       0xFFFFFFFE,
       2,
       0xFFFFFFFEll - 10800000},
      {"and stops at 0xFFFFFFFC in the 2 x 2 readout",
       119304647,
       {1, 2012, 1, true},
       false,
       0xFFFFFFFC,
       0xFFFFFFFC,
       3,
       0xFFFFFFFCll - 10800000},
      // The sequencer's step: no minimum line, shutter 3 where the frame is stretched.
      {"sequencer, long, full readout",
       10000000,
       {2200, 4040, 0, false},
       true,
       327273,
       327275,
       3,
       2200ll * 327275 - 21600000},
      {"sequencer, 0 us", 0, {2200, 4040, 0, false}, true, 0, 4096, 2048, 2200ll * 4096 - 21600000},
      {"sequencer, line period 0", 500, {0, 4040, 2, false}, true, 0, 4096, 2048, -21600000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SecondMapExposure x = Exposure6064(c.time_us, c.t, c.sequencer);
    EXPECT_EQ(x.ticks, uint64_t(c.time_us) * 72);
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.shutter, c.shutter);
    EXPECT_EQ(x.frame_less_300ms, uint64_t(c.less_300ms));
  }
}

TEST(Colour6064Arithmetic, GainCodesWithTheGainFloor) {
  // 0x0FFF - 409500 / g into both pairs of page 0 0x3D-0x40; 0 counts as 100 %.
  for (const auto& [gain, code] :
       {std::pair<uint32_t, uint16_t>{100, 0}, {0, 0}, {400, 3072}, {10000, 4055}}) {
    SCOPED_TRACE(gain);
    EXPECT_EQ(PairsOf(GainListLarge(gain, 0x3D)),
              (Pairs{S(0, 0x3D, uint8_t(code)), S(0, 0x3E, uint8_t(code >> 8)),
                     S(0, 0x3F, uint8_t(code)), S(0, 0x40, uint8_t(code >> 8))}));
  }
}

TEST(Colour6064Arithmetic, ThermometerWords) {
  win::VirtualClockScope clock;
  struct Case {
    uint16_t raw;
    HRESULT hr;
    int16_t tenths;  // the caller's 1234 where the word is refused
  };
  const Case cases[] = {{0x00C8, S_OK, 200},    {0xFF6A, S_OK, -150},   {0x955D, S_OK, -27299},
                        {0x955C, E_FAIL, 1234}, {0x8000, E_FAIL, 1234}, {0x7FFF, S_OK, 32767}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    ostrel::testing::FakePort port;
    port.regs[0x8800] = c.raw;
    uint8_t cooler_mode = 1;  // running: no priming writes
    int16_t tenths = 1234;
    EXPECT_EQ(ReadCoolerTemperature(port, kSecondMapCooler, cooler_mode, &tenths), c.hr);
    EXPECT_EQ(tenths, c.tenths);
  }
  // With the cooler off the reading is primed; a refused priming write answers E_FAIL.
  ostrel::testing::FakePort port;
  port.fail_at = 0;
  uint8_t off = 0;
  int16_t tenths = 1234;
  EXPECT_EQ(ReadCoolerTemperature(port, kSecondMapCooler, off, &tenths), E_FAIL);
  EXPECT_EQ(tenths, 1234);
}

}  // namespace
}  // namespace ostrel::models::cooled_d
