// CM2902's arithmetic as register lists: exposure (lines, frame length, shutter, frame
// period), gain codes and the extra stage, line length by speed, window, frame ring,
// region alignment, the single-frame wait, conversion gain and black level.
#include "models/frame/gain_codes.h"
#include "models/common/cm2902_driver.h"

#include <gtest/gtest.h>

#include <vector>

namespace ostrel::models::group3 {
namespace {

// Checks the exposure, gain, speed, window, ring, region, wait and sensor-control functions
// against literal results, with no camera opened. Two small builders make the expected triples,
// one for sensor registers behind the bridge and one for the FPGA. Most register lists are
// compared whole, so a changed order, an extra write or a missing one fails as surely as a wrong
// value. The exposure, speed, region and wait tables check plain numbers instead.
constexpr HwTriple B(uint8_t reg, uint8_t data) { return Cm2902Bridge(reg, data); }
constexpr HwTriple F(uint16_t reg, uint16_t value) { return {kTargetFpga, reg, value}; }
using Triples = std::vector<HwTriple>;

// Lines are time x 72 / line length, rounded to nearest: 68,225 us gives 4093.5 and counts as
// 4094. While the exposure fits, the shutter is half the remaining lines, (4096 - 600) / 2 = 1748,
// rounded down. Past the margin the frame becomes lines + 2 with the shutter at 2, or lines + 3
// with the shutter at 3 for 2 x 2.
TEST(Cm2902Exposure, LinesFrameLengthAndShutter) {
  struct Case {
    const char* name;
    // In order: line length in ticks, picture height before the 56 added lines, resolution index,
    // low noise.
    Cm2902ExposureInputs in;
    uint32_t time_us;
    uint32_t lines, frame, shutter;
  };
  // Full frame: V = 4040 + 56 = 4096; 2 x 2: 2012 + 56 = 2068; 72 ticks per us.
  const Case cases[] = {
      {"short exposure keeps the frame", {1200, 4040, 0, false}, 10000, 600, 4096, 1748},
      {"one line below the margin", {1200, 4040, 0, false}, 68217, 4093, 4096, 1},
      {"at V - 2 the frame grows", {1200, 4040, 0, false}, 68225, 4094, 4096, 2},
      {"past the frame", {1200, 4040, 0, false}, 100000, 6000, 6002, 2},
      {"2 x 2 below V - 3", {1200, 2012, 1, false}, 34408, 2064, 2068, 2},
      {"2 x 2 at V - 3 keeps three lines", {1200, 2012, 1, false}, 34409, 2065, 2068, 3},
      {"3 x 3 keeps two lines", {1200, 1342, 2, false}, 100000, 6000, 6002, 2},
      {"zero exposure programs one line", {1200, 4040, 0, false}, 0, 1, 4096, 2047},
      {"line length not yet set programs one line", {0, 4040, 0, false}, 10000, 1, 4096, 2047},
      {"low noise counts 36 ticks per us", {1200, 4040, 0, true}, 10000, 300, 4096, 1898},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Cm2902ExposureResult r = Cm2902Exposure(c.in, c.time_us);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.frame, c.frame);
    EXPECT_EQ(r.shutter, c.shutter);
    // The product is widened to 64 bits before multiplying, as a long frame of long lines can
    // exceed 32 bits. With line length 0 the period is 0 although one line is programmed.
    EXPECT_EQ(r.period, uint64_t(c.in.line_length) * c.frame);
  }
}

// 5,000,000 us x 72 / 60,000 is 6000 lines, which outgrows the 4096-line frame and needs both
// lower period words.
TEST(Cm2902Exposure, SevenTriplesCarryShutterFrameAndPeriod) {
  // 6000 lines of 60,000 ticks: V = 6002, period 360,120,000 = 0x1576_FEC0.
  const Cm2902ExposureResult r = Cm2902Exposure({60000, 4040, 0, false}, 5000000);
  EXPECT_EQ(r.frame, 6002u);
  // The shutter goes out low byte first, but the frame length and the 48-bit period go high word
  // first.
  EXPECT_EQ(r.list.triples(), (Triples{B(0x05, 0x02), B(0x06, 0x00), F(0x0500, 0), F(0x0600, 6002), F(0x1F05, 0),
                                       F(0x1F06, 0x1576), F(0x1F07, 0xFEC0)}));
}

// The code is 4096 x (1 - 100 / percent), rounded down: 200 % gives 2048 and 15,000 % gives 4068.
// The extra stage comes on at 794 %, where the code simply continues from 3579 to 3580. Conversion
// gain then selects another stage word but leaves the code alone.
TEST(Cm2902Gain, CodesAndTheExtraStage) {
  struct Case {
    uint16_t percent;
    bool cg;
    uint16_t code, stage, extra;
  };
  const Case cases[] = {
      {100, false, 0, 0x1F00, 0xE200},    {0, false, 0, 0x1F00, 0xE200},  // below 100 % counts as 100 %
      {200, false, 2048, 0x1F00, 0xE200}, {793, false, 3579, 0x1F00, 0xE200},
      {794, false, 3580, 0x1F0E, 0xE201}, {794, true, 3580, 0x1F1D, 0xE201},
      {15000, true, 4068, 0x1F1D, 0xE201},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.percent << " % cg " << c.cg);
    EXPECT_EQ(GainCodeOf(kInverse12BitGain, c.percent), c.code);
    const uint8_t lo = uint8_t(c.code & 0xFF), hi = uint8_t(c.code >> 8);
    // The same code is written twice, to the pair 0x3D/0x3E and to 0x3F/0x40, low byte first in
    // both.
    EXPECT_EQ(Cm2902GainList(c.percent, c.cg).triples(),
              (Triples{B(0x3D, lo), B(0x3E, hi), B(0x3F, lo), B(0x40, hi), F(0x1004, c.stage), F(0x1005, c.extra)}));
  }
}

TEST(Cm2902Speed, LineLengthByConnectionResolutionDepthAndLevel) {
  struct Case {
    bool usb3;
    uint8_t index;
    bool deep;
    uint16_t speed;
    uint32_t line;
  };
  // A higher level shortens the line: at full resolution over USB 3, level 0 gives 1850 and level
  // 9 gives 950. Deep samples double both, to 3700 and 1900. Index 7, beyond the three resolutions
  // in the window table, still yields a nonzero length.
  const Case cases[] = {
      {true, 0, false, 9, 950},   {true, 0, false, 0, 1850},   {true, 0, true, 9, 1900},  {true, 0, true, 0, 3700},
      {true, 1, false, 5, 1300},  {true, 2, true, 9, 800},     {true, 7, false, 9, 450},  {false, 0, false, 9, 7080},
      {false, 0, true, 0, 15960}, {false, 1, false, 9, 3540},  {false, 2, true, 8, 4640},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.usb3 << " index " << int(c.index) << " deep " << c.deep << " speed "
                                      << c.speed);
    EXPECT_EQ(Cm2902LineLength(c.usb3, c.index, c.deep, c.speed), c.line);
  }
}

TEST(Cm2902Window, StartRowColumnAndHeightByResolution) {
  struct Case {
    uint8_t index;
    uint32_t w, h, x, y;
    Triples rows;
  };
  // Registers 0x24 and 0x25 hold half the height plus 20, low byte first: 4040 / 2 + 20 = 2040, or
  // 0x07F8, and 32 / 2 + 20 = 36. The FPGA takes the width in units of four pixels, so 6064
  // becomes 1516, while its height is written unscaled.
  const Case cases[] = {
      {0, 6064, 4040, 0, 0,
       {B(0x22, 59), B(0x23, 0), B(0x24, 0xF8), B(0x25, 0x07), F(0x0800, 1516), F(0x0900, 4040), F(0x0A00, 2),
        F(0x0B00, 51)}},
      {1, 96, 32, 32, 100,
       {B(0x22, 0x05), B(0x23, 0x01), B(0x24, 36), B(0x25, 0), F(0x0800, 24), F(0x0900, 32), F(0x0A00, 11),
        F(0x0B00, 47)}},
      {2, 2016, 1342, 6, 10,
       {B(0x22, 93), B(0x23, 0), B(0x24, 0xB3), B(0x25, 0x02), F(0x0800, 504), F(0x0900, 1342), F(0x0A00, 4),
        F(0x0B00, 33)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.index));
    EXPECT_EQ(Cm2902WindowList(c.index, c.w, c.h, c.x, c.y).triples(), c.rows);
  }
}

TEST(Cm2902Ring, FramesBlocksAndTheRealTimeBypass) {
  // Full frame, 8-bit: 24,498,560 pixels, 24,502,656 bytes a frame, 19 frames.
  const Cm2902Ring full = Cm2902RingOf(6064, 4040, false, false);
  // 512,000,000 / 24,502,656 is 20 whole frames, and the count is one less.
  EXPECT_EQ(full.count, 19u);
  // 0xB800 and 0xBA00 are the low and high words of the frame size. 0xBC00 and 0xBE00 are those of
  // count x frame size: 19 x 24,502,656 = 465,550,464, which is 7103 x 65,536 + 48,256.
  EXPECT_EQ(full.list.triples(), (Triples{F(0xB600, 19), F(0xB800, 0xE180), F(0xBA00, 373), F(0xBC00, 48256),
                                          F(0xBE00, 7103), F(0x5A00, 28), F(0x5C00, 23924), F(0x5E00, 0)}));
  // Deep 96 x 32: 512-byte blocks; in real-time mode the count register is 0.
  const Cm2902Ring deep = Cm2902RingOf(96, 32, true, true);
  EXPECT_EQ(deep.count, 49999u);
  // Only the count register is cleared: 0xBC00 and 0xBE00 still hold 49,999 x 10,240 bytes.
  EXPECT_EQ(deep.list.triples(), (Triples{F(0xB600, 0), F(0xB800, 0x2800), F(0xBA00, 0), F(0xBC00, 22528),
                                          F(0xBE00, 7812), F(0x5A00, 4), F(0x5C00, 6), F(0x5E00, 0)}));
}

TEST(Cm2902Roi, AlignedToBlocksAndGrownToTheMinimum) {
  struct Case {
    const char* name;
    RoiRect in;
    int32_t width, height;
    RoiRect out;
  };
  // The edges move outwards to the block grid, so 100 to 300 becomes 96 to 304. A region below 96
  // x 32 grows away from an edge it touches: ending at 6064, it starts at 6064 - 96 = 5968. Width
  // and height are those of the current resolution, which is why an all-zero region differs
  // between the first two cases.
  const Case cases[] = {
      {"all zero is the whole frame", {0, 0, 0, 0}, 6064, 4040, {0, 0, 6064, 4040}},
      {"all zero at 3 x 3", {0, 0, 0, 0}, 2016, 1342, {0, 0, 2016, 1342}},
      {"small at the origin grows right and down", {10, 3, 20, 9}, 6064, 4040, {0, 0, 96, 32}},
      {"50 wide at the right edge grows leftwards", {6014, 100, 6064, 140}, 6064, 4040, {5968, 100, 6064, 140}},
      {"short at the bottom grows upwards", {100, 4030, 300, 4040}, 6064, 4040, {96, 4008, 304, 4040}},
      {"aligned and large enough stays", {160, 400, 1600, 800}, 6064, 4040, {160, 400, 1600, 800}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cm2902AlignRoi(c.in, c.width, c.height), c.out);
  }
}

// The wait the camera holds the sensor for a stretched single frame: the frame period
// less 50 ms; a period under 50 ms waits 0 rather than wrapping to about 65 s.
TEST(Cm2902SingleFrame, WaitIsThePeriodLessFiftyMsAndNeverWraps) {
  struct Case {
    uint32_t frame, line;
    bool low_noise;
    uint16_t wait;
  };
  // The period in ms is frame x line / 72,000, or / 36,000 in low noise, rounded down: 4096 x 1200
  // gives 68, and 68 - 50 = 18.
  const Case cases[] = {
      {4096, 1200, false, 18},  // 68 ms
      {4096, 1200, true, 86},   // 136 ms
      {2002, 1350, false, 0},   // 37 ms: would wrap to 65523
      {3000, 1200, false, 0},   // exactly 50 ms
      {0, 1200, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.frame << " x " << c.line);
    EXPECT_EQ(Cm2902SingleFrameWait(c.frame, c.line, c.low_noise), c.wait);
  }
}

TEST(Cm2902SensorControls, ConversionGainAndBlackLevelWords) {
  // The three writes go to the same register, so their order matters and looking up one final
  // value would miss the first two.
  EXPECT_EQ(Cm2902ConversionGainList(true).triples(), (Triples{F(0x1005, 0xE101), F(0x1005, 0xA62A), F(0x1005, 0xA829)}));
  EXPECT_EQ(Cm2902ConversionGainList(false).triples(),
            (Triples{F(0x1005, 0xE100), F(0x1005, 0xA629), F(0x1005, 0xA827)}));
  // 8-bit level 10 -> 10 x 64 + 32 = 672; a deep level goes as it is (14 bits).
  EXPECT_EQ(Cm2902BlackLevelList(10, false).triples(), (Triples{F(0x1000, 0x5CA0), F(0x1000, 0x5D02)}));
  // The level is split over two writes to one register, the low byte under 0x5C and the high byte
  // under 0x5D: 672 is 0x02A0, sent as 0x5CA0 and 0x5D02.
  EXPECT_EQ(Cm2902BlackLevelList(0x3FE8, true).triples(), (Triples{F(0x1000, 0x5CE8), F(0x1000, 0x5D3F)}));
}

}  // namespace
}  // namespace ostrel::models::group3
