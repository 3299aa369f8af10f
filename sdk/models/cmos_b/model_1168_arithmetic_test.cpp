// The 16 MP CSonyCmos sensor's arithmetic of cameras 1168 and 11C8 against the cameras'
// numbers: lines, frame length and shutter (the frame stretched past the margin, the
// line-length 0 row, the 32-bit end), the gain law with its floor, line lengths by link,
// level, mode, depth and window height, the readout modes, the window rows of each mode
// and bank, and the region rule.
#include "models/cmos_b/model_1168_arithmetic.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel::models::cmos_b {
namespace {

using Rows1168 = std::vector<HwTriple>;

// The expected rows put the hardware target first, then the register, then the value. Comparing
// whole lists of triples also checks their sequence, so swapping two writes fails these tests just
// as a wrong value does.
constexpr uint16_t kS1168 = kTargetSensor34;
constexpr uint16_t kF1168 = kTargetFpga;
// A wait row repeats this constant in the register place, as in {kW1168, kW1168, 20}; the last
// number is the wait's value.
constexpr uint16_t kW1168 = kTargetWait;

// Lines are time x clocks / line length, rounded to nearest: 10000 x 53.539 / 7800 = 68.6 gives 69
// lines and a shutter of 3607 - 69 = 3538. At line length 640, 100000 us is 8365 lines, more than
// the frame holds, so F grows to 8375 and S is 10.
TEST(Sensor1168Exposure, LinesFrameLengthAndShutter) {
  const struct {
    const char* name;
    uint32_t time_us, line, frame;
    double clocks;
    // For n = 0xFFFFFFF6 the sum n + 10 would wrap to 0, so F is held at 0xFFFFFFFF. S is still 10
    // although F - n is then 9: a stretched exposure must take the margin itself as its shutter,
    // not the difference.
    Exposure1168 want;
  } cases[] = {
      {"0 us: one line, shutter F - 1", 0, 6440, 3607, 53.539, {1, 3607, 3606}},
      {"10 ms at 7800", 10000, 7800, 3607, 53.539, {69, 3607, 3538}},
      {"past the frame: F = n + 10", 100000, 640, 3607, 53.539, {8365, 8375, 10}},
      {"n = F - 10 already stretches", 2041000, 53539, 2051, 53.539, {2041, 2051, 10}},
      {"n = F - 11 still fits", 2040000, 53539, 2051, 53.539, {2040, 2051, 11}},
      {"line length 0 counts one line", 5000, 0, 1540, 53.539, {1, 1540, 1539}},
      {"a frame at the 32-bit end holds", 0xFFFFFFF6u, 1, 3607, 1.0, {0xFFFFFFF6u, 0xFFFFFFFFu, 10}},
      {"just below it", 0xFFFFFFF4u, 1, 3607, 1.0, {0xFFFFFFF4u, 0xFFFFFFFEu, 10}},
  };
  // The two rows around F - 10 use 53539 clocks a line at 53.539 clocks a microsecond, so a line
  // lasts 1000 us and the time reads directly as n: 2041000 us is 2041 lines.
  for (const auto& c : cases) {
    EXPECT_EQ(ExposureOf1168(c.time_us, c.line, c.frame, c.clocks), c.want) << c.name;
  }
}

// The full modes add 101 to the window height, 3506 + 101 = 3607 and 2160 + 101 = 2261, except
// 11C8 at high depth with its fixed 3710. The binned modes get 3506 passed in and still answer
// 2051 or 1540, so the height must not enter there.
TEST(Sensor1168Exposure, FrameLengthByModeAndCamera) {
  EXPECT_EQ(FrameLength1168(Kind1168::k1168, 0, false, 3506), 3607u);
  EXPECT_EQ(FrameLength1168(Kind1168::k1168, 1, true, 2160), 2261u);
  EXPECT_EQ(FrameLength1168(Kind1168::k11C8, 0, true, 3506), 3710u) << "11C8 deep: fixed";
  EXPECT_EQ(FrameLength1168(Kind1168::k11C8, 1, false, 2160), 2261u);
  EXPECT_EQ(FrameLength1168(Kind1168::k1168, 2, true, 3506), 2051u);
  EXPECT_EQ(FrameLength1168(Kind1168::k11C8, 3, true, 3506), 2051u);
  EXPECT_EQ(FrameLength1168(Kind1168::k1168, 4, false, 3506), 1540u);
}

TEST(Sensor1168Exposure, TheWritesCarryThe13BitShutterAndBothFrameWords) {
  // The shutter has a bit above the 13 that the register takes: 0x2005 & 0x1FFF = 0x0005. The
  // frame length needs both words: 0x12345 splits into 1 and 0x2345.
  const HwList rows = ExposureList1168({.lines = 5, .frame = 0x12345, .shutter = 0x2005});
  EXPECT_EQ(rows.triples(), (Rows1168{{kS1168, 0x0056, 0},
                                      {kS1168, 0x0057, 0x0005},
                                      {kF1168, 0x4000, 0x0001},
                                      {kF1168, 0x5000, 0x2345}}));
}

// The code is 256 + (20 log10(gain / 100) + offset) / 0.09375. At 100 % that is 256 - 96 = 160 or
// 256 + 32 = 288. For 2000 % with +3 dB it is 565.55 and the test wants 565, so the fraction is
// cut, not rounded.
TEST(Sensor1168Gain, DecibelCodesWithTheFloorAndTheCeiling) {
  const struct {
    uint32_t gain;
    uint8_t index;
    bool deep;
    uint16_t code;
  } cases[] = {
      {100, 0, false, 160},  // -9 dB
      {100, 0, true, 288},   // +3 dB at full resolution and high depth
      {100, 1, true, 288},
      {100, 2, true, 160},   // binned modes: -9 dB at either depth
      {200, 0, false, 224},
      {2000, 0, true, 565},
      {4000, 0, true, 576},  // the ceiling
      // Below 100 % the law sees 100 %: 0 % has no decibels at all.
      {0, 0, false, 160},
      {0, 0, true, 288},
      {50, 1, true, 288},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(GainCode1168(c.gain, GainOffset1168(c.index, c.deep)), c.code)
        << c.gain << " % at index " << int(c.index) << (c.deep ? " deep" : "");
  }
  // 0x4A0 loses bit 10 on its way into the register, while the highest code, 576 (0x240), passes
  // whole. The write to 0x0054 has to follow the code.
  EXPECT_EQ(GainList1168(0x4A0).triples(), (Rows1168{{kS1168, 0x0052, 0x0A0}, {kS1168, 0x0054, 0x0100}}));
}

// The deep USB 2 rows show the doubling after the column is chosen: 2 x 22200 = 44400, and 2 x
// 6440 = 12880 for a level above 3, so the fallback is doubled too. With 1168 at full height W(h)
// is 1440, used eightfold at level 0 and once at level 3.
TEST(Sensor1168Speed, LineLengthByLinkLevelModeDepthAndWindow) {
  const struct {
    const char* name;
    Kind1168 kind;
    bool usb3;
    uint16_t level;
    uint8_t index;
    bool deep;
    uint16_t height;
    uint32_t line;
  } cases[] = {
      {"USB 3 level 0 8-bit", Kind1168::k1168, true, 0, 0, false, 3506, 7800},
      {"1168 USB 3 level 3 deep full height", Kind1168::k1168, true, 3, 0, true, 3506, 1440},
      {"11C8 the same from its fixed column", Kind1168::k11C8, true, 3, 0, true, 3506, 1440},
      {"1168 level 0 deep: 8 x W(h)", Kind1168::k1168, true, 0, 0, true, 3506, 11520},
      {"1168 level 1 deep crop height", Kind1168::k1168, true, 1, 1, true, 2160, 5204},
      {"11C8 level 0 deep", Kind1168::k11C8, true, 0, 1, true, 2160, 6440},
      {"USB 2 deep level 0 doubled", Kind1168::k1168, false, 0, 0, true, 3506, 44400},
      {"USB 2 8-bit level 3", Kind1168::k11C8, false, 3, 1, false, 2160, 7764},
      {"USB 3 level 3 binned deep", Kind1168::k1168, true, 3, 2, true, 1750, 810},
      {"USB 3 level 3 binned crop 8-bit", Kind1168::k1168, true, 3, 3, false, 1080, 600},
      {"USB 3 level 2 binned deep", Kind1168::k11C8, true, 2, 3, true, 1080, 900},
      {"USB 2 binned deep doubled", Kind1168::k1168, false, 1, 2, true, 1750, 14400},
      {"USB 3 third", Kind1168::k1168, true, 0, 4, false, 1168, 1932},
      {"past the table: the third's column", Kind1168::k1168, false, 3, 7, false, 1168, 2580},
      {"level above 3", Kind1168::k1168, true, 4, 2, false, 1750, 6440},
      {"level above 3 USB 2 deep", Kind1168::k11C8, false, 9, 0, true, 3506, 12880},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LineLength1168(c.kind, c.usb3, c.level, c.index, c.deep, c.height), c.line) << c.name;
  }
}

// High depth changes the second value from 1 to 4 in the full modes, while the binned crop keeps
// 2. An index past the table must leave the list empty, so nothing is sent.
TEST(Sensor1168Modes, ReadoutModeByIndexAndDepth) {
  EXPECT_EQ(ReadoutMode1168(0, false).triples(), (Rows1168{{kF1168, 0x2000, 0}, {kF1168, 0x1200, 1}}));
  EXPECT_EQ(ReadoutMode1168(1, true).triples(), (Rows1168{{kF1168, 0x2000, 0}, {kF1168, 0x1200, 4}}));
  EXPECT_EQ(ReadoutMode1168(3, true).triples(), (Rows1168{{kF1168, 0x2000, 1}, {kF1168, 0x1200, 2}}));
  EXPECT_EQ(ReadoutMode1168(4, false).triples(), (Rows1168{{kF1168, 0x2000, 2}, {kF1168, 0x1200, 3}}));
  EXPECT_TRUE(ReadoutMode1168(5, false).triples().empty());
}

// The sensor rows follow from h and y: h + 28, h + 29, h + 28, the first row, the end row, h + 80.
// At 8 bits the bank is 0x02xx with y + 35 and y + h + 50; at high depth it is 0x01xx with 34 and
// 49. The crop adds 672 rows, so y = 6 gives 6 + 672 + 34 = 712.
TEST(Sensor1168Window, SensorRowsInTheBankOfTheDepthAndTheFpgaWindow) {
  const struct {
    const char* name;
    Kind1168 kind;
    uint8_t index;
    bool deep;
    // The FPGA counts columns in units of 8 in the full modes and 6 in the others: 960 / 8 = 120,
    // 2304 / 6 = 384. The crop at x = 48 starts at 60 + 48 / 8 = 66. Where 11C8 leaves the row cut
    // to the FPGA, 0xA800 carries it: 19 + 672 + 4 = 695.
    uint16_t w, h, x, y;
    Rows1168 rows;
  } cases[] = {
      {"1168 full frame 8-bit", Kind1168::k1168, 0, false, 4640, 3506, 0, 0,
       {{kS1168, 0x0218, 3534}, {kS1168, 0x021C, 3535}, {kS1168, 0x021E, 3534}, {kS1168, 0x02DC, 35},
        {kS1168, 0x02DD, 3556}, {kS1168, 0x0209, 3586}, {kW1168, kW1168, 20},
        {kF1168, 0xA200, 580}, {kF1168, 0xA400, 3506}, {kF1168, 0xA600, 10}, {kF1168, 0xA800, 20}}},
      {"1168 crop deep, a region at (48, 6)", Kind1168::k1168, 1, true, 960, 480, 48, 6,
       {{kS1168, 0x0118, 508}, {kS1168, 0x011C, 509}, {kS1168, 0x011E, 508}, {kS1168, 0x01DC, 712},
        {kS1168, 0x01DD, 1207}, {kS1168, 0x0109, 560}, {kW1168, kW1168, 20},
        {kF1168, 0xA200, 120}, {kF1168, 0xA400, 480}, {kF1168, 0xA600, 66}, {kF1168, 0xA800, 20}}},
      {"11C8 full frame 8-bit: 0xA800 = 19", Kind1168::k11C8, 0, false, 240, 240, 24, 2,
       {{kS1168, 0x0218, 268}, {kS1168, 0x021C, 269}, {kS1168, 0x021E, 268}, {kS1168, 0x02DC, 37},
        {kS1168, 0x02DD, 292}, {kS1168, 0x0209, 320}, {kW1168, kW1168, 20},
        {kF1168, 0xA200, 30}, {kF1168, 0xA400, 240}, {kF1168, 0xA600, 13}, {kF1168, 0xA800, 19}}},
      {"11C8 deep crop: the FPGA cuts the rows", Kind1168::k11C8, 1, true, 3840, 2160, 8, 4,
       {{kF1168, 0xA200, 480}, {kF1168, 0xA400, 2160}, {kF1168, 0xA600, 61}, {kF1168, 0xA800, 695}}},
      {"11C8 deep full frame", Kind1168::k11C8, 0, true, 4640, 3506, 0, 0,
       {{kF1168, 0xA200, 580}, {kF1168, 0xA400, 3506}, {kF1168, 0xA600, 10}, {kF1168, 0xA800, 19}}},
      {"binned", Kind1168::k1168, 2, true, 2304, 1750, 24, 2,
       {{kF1168, 0xA200, 384}, {kF1168, 0xA400, 1750}, {kF1168, 0xA600, 16}, {kF1168, 0xA800, 14}}},
      {"binned crop, whole window", Kind1168::k11C8, 3, false, 1920, 1080, 0, 0,
       {{kF1168, 0xA200, 320}, {kF1168, 0xA400, 1080}, {kF1168, 0xA600, 44}, {kF1168, 0xA800, 346}}},
      {"third", Kind1168::k1168, 4, false, 1536, 1168, 48, 10,
       {{kF1168, 0xA200, 256}, {kF1168, 0xA400, 1168}, {kF1168, 0xA600, 20}, {kF1168, 0xA800, 18}}},
      {"past the table: nothing", Kind1168::k1168, 5, false, 1536, 1168, 0, 0, {}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WindowList1168(c.kind, c.index, c.deep, c.w, c.h, c.x, c.y).triples(), c.rows) << c.name;
  }
}

// Alignment comes first, growth second. {100, 3, 150, 100} aligns to {96, 2, 168, 100} and then
// grows to 96 + 240 = 336 and 2 + 240 = 242. Near the far edge 4488 + 240 would pass 4640, so the
// left side moves instead: 4632 - 240 = 4392.
TEST(Sensor1168Region, AlignedAndGrownAtTheFullFrameOnly) {
  const struct {
    const char* name;
    uint8_t index;
    RoiRect in, out;
  } cases[] = {
      {"all zero: the whole frame", 0, {0, 0, 0, 0}, {0, 0, 4640, 3506}},
      {"small region grown right and down", 0, {100, 3, 150, 100}, {96, 2, 336, 242}},
      {"near the far edges grown left and up", 0, {4500, 3400, 4630, 3500}, {4392, 3260, 4632, 3500}},
      {"large region only aligned", 0, {25, 11, 1001, 777}, {24, 10, 1008, 778}},
      {"other modes: alignment only", 2, {100, 3, 150, 100}, {96, 2, 168, 100}},
      {"other modes: all zero stays", 3, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  // The whole frame cannot come out of the rounding, since 4640 is no multiple of 24; the all-zero
  // case at index 0 has to bypass it.
  for (const auto& c : cases) {
    EXPECT_EQ(AlignRoi1168(c.in, c.index), c.out) << c.name;
  }
}

}  // namespace
}  // namespace ostrel::models::cmos_b
