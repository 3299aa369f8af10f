// The 6224 x 4168 pair's arithmetic against the cameras' numbers: the exposure with its
// frame length from the precise frame rate (at least the window + 56, even in the 3 x 3
// readout; precise 0 and line length 0), the one- and two-line shutter schemes, the
// timer rows; the line length at 100 % by link, mode, depth, low noise and width with the
// frame-rate bounds; gain codes and the sequencer's range word; the black level; the
// sequencer steps of both classes.
#include "models/cooled_c/sensor_6224.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "models/group1/io_family_timing.h"

namespace ostrel::models::cooled_c {
namespace {

using Rows = std::vector<std::pair<uint16_t, uint16_t>>;

Rows RowsOf(const HwList& l) {
  Rows out;
  for (const HwTriple& t : l.triples()) out.emplace_back(t.reg, t.value);
  return out;
}

cooled_b::Exposure6224Inputs FullFrame(uint32_t precise, uint32_t line = 1200) {
  return {.line_period = line, .window_height = 4168, .mode = 0, .version = 0x0406, .precise = precise};
}

TEST(Sensor6224Arithmetic, ExposureFrameLengthShutterAndTimerRows) {
  // 1000 us, full readout without low noise, L 1200, precise 142.
  const cooled_b::Exposure6224 x = cooled_b::ExposureOf6224(1000, FullFrame(142));
  EXPECT_EQ(x.frame, 4225u);
  EXPECT_EQ(x.lines, 60u);
  EXPECT_EQ(x.margin, 4165u);
  EXPECT_EQ(x.shutter, 2082u);  // the sensor counts pairs of lines
  EXPECT_EQ(RowsOf(x.main), (Rows{{0x0500, 0},
                                  {0x0600, 4225},
                                  {0x1F06, 0},
                                  {0x1F07, 2425},
                                  {0xEC05, 0},
                                  {0xEC06, 0},
                                  {0xEC10, 50000},
                                  {0xEC30, 3470833 >> 16},
                                  {0xEC31, 3470833 & 0xFFFF},
                                  {0xEC24, 0},
                                  {0xEC0C, 3546666 >> 16},
                                  {0xEC25, 3546666 & 0xFFFF},
                                  {0xEC62, 0},
                                  {0xEC63, 61},
                                  {0xEC66, 4224}}));
  struct Case {
    const char* name;
    uint32_t time_us;
    cooled_b::Exposure6224Inputs in;
    uint32_t frame, margin, shutter;
  };
  cooled_b::Exposure6224Inputs binned = FullFrame(142);
  binned.mode = 1;
  binned.window_height = 2084;
  cooled_b::Exposure6224Inputs third = FullFrame(0, 454);
  third.mode = 2;
  third.window_height = 1386;
  cooled_b::Exposure6224Inputs third_odd = third;
  third_odd.precise = 2001;  // 720,000,000 / (454 x 2001) = 792: below the minimum 1442
  cooled_b::Exposure6224Inputs third_slow = third;
  third_slow.precise = 1000;  // 1585.9 lines: 1585, raised to 1586
  const Case cases[] = {
      {"precise 0 is the minimum frame", 1000, FullFrame(0), 4224, 4164, 2082},
      {"a slow rate lengthens the frame", 1000, FullFrame(50), 12000, 11940, 5970},
      {"line length 0 counts no lines", 1000, FullFrame(142, 0), 4224, 4222, 2111},
      {"mode 1: one-line scheme", 1000, binned, 4225, 4165, 4165},
      {"mode 2: the minimum", 1000, third_odd, 1442, 1442 - 159, (1442 - 159) / 2},
      {"mode 2: an odd frame raised to even", 1000, third_slow, 1586, 1586 - 159, (1586 - 159) / 2},
      // From frame - 2 lines on the frame is lines + 2 and the shutter 1.
      {"two-line margin", 140800, FullFrame(142), 8450, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const cooled_b::Exposure6224 e = cooled_b::ExposureOf6224(c.time_us, c.in);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.margin, c.margin);
    EXPECT_EQ(e.shutter, c.shutter);
  }
}

TEST(Sensor6224Arithmetic, LineLengthAndFrameRateBounds) {
  struct Case {
    bool usb3;
    uint8_t mode;
    bool deep, low_noise;
    uint32_t width, base;
  };
  const Case cases[] = {{true, 0, false, false, 6224, 1200}, {true, 0, false, false, 3000, 578},
                        {true, 0, false, false, 2000, 450},  {true, 0, true, false, 6224, 2500},
                        {true, 0, true, true, 6224, 5000},   {true, 1, true, false, 3104, 1200},
                        {true, 1, false, false, 3104, 906},  {true, 2, true, false, 2064, 790},
                        {true, 2, false, false, 2064, 454},  {false, 0, true, false, 6224, 28800},
                        {false, 0, false, true, 6224, 14400}, {false, 1, true, false, 3104, 9424},
                        {false, 2, false, false, 2064, 2952}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "usb3 " << c.usb3 << " mode " << int(c.mode) << " deep " << c.deep
                                      << " low noise " << c.low_noise << " width " << c.width);
    EXPECT_EQ(BaseLine6224(c.usb3, c.mode, c.deep, c.low_noise, c.width), c.base);
  }
  // 50 %: twice the base; 1 % of USB 2's 28800 clamps; an odd result is raised.
  EXPECT_EQ(LineLengthFor(1200, 50), 2400u);
  EXPECT_EQ(LineLengthFor(28800, 1), 0xFFFEu);
  EXPECT_EQ(LineLengthFor(906, 33), 2746u);
  // The bounds: 142 for the full frame at 1200, 19 for a base of 1200; nothing divides by 0.
  EXPECT_EQ(MaxPreciseOf(kPreciseTicks6224, 4224, 1200), 142u);
  EXPECT_EQ(MinPreciseOf(kPreciseTicks6224, 1200, 32767), 19u);
  EXPECT_EQ(MaxPreciseOf(kPreciseTicks6224, 4224, 0), 0u);
  EXPECT_EQ(MinPreciseOf(kPreciseTicks6224, 0, 32767), 1u);
}

TEST(Sensor6224Arithmetic, GainCodesAndRangeWords) {
  struct Case {
    uint32_t gain;
    bool high_cg, bit;
    uint16_t code, word;
  };
  const Case cases[] = {{100, false, true, 0, 0},          {0, false, true, 0, 0},  // below unity: unity
                        {200, false, true, 2048, 0x200},    {800, false, true, 3584, 0x410},
                        {800, true, true, 3584, 0x411},     {800, true, false, 3584, 0x410},
                        {190, false, true, 1940, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.gain << " % cg " << c.high_cg << " bit " << c.bit);
    EXPECT_EQ(GainCode6224(c.gain), c.code);
    EXPECT_EQ(RangeWord6224(c.gain, c.high_cg, c.bit), c.word);
  }
  // The live list: both code copies, then 0:2F (bit 4 from 3580, bit 0 the conversion gain)
  // and 0:4F.
  EXPECT_EQ(RowsOf(cooled_b::GainList6224(800, true)), (Rows{{0x1000, 0x3000},
                                                             {0x1000, 0x310E},
                                                             {0x1000, 0x3200},
                                                             {0x1000, 0x330E},
                                                             {0x1000, 0x2F11},
                                                             {0x1000, 0x4F04}}));
}

TEST(Sensor6224Arithmetic, BlackLevelByDepth) {
  EXPECT_EQ(RowsOf(BlackLevelList6224C(64, false)),
            (Rows{{0x1000, 0x4200}, {0x1000, 0x4340}, {0x1000, 0x4400}, {0x1000, 0x4540}}));
  EXPECT_EQ(RowsOf(BlackLevelList6224C(64, true)),
            (Rows{{0x1000, 0x4240}, {0x1000, 0x4300}, {0x1000, 0x4440}, {0x1000, 0x4500}}));
}

TEST(Sensor6224Arithmetic, SequencerStepsOfBothClasses) {
  // Monochrome: the frame from precise, the shutter time 4165 lines x 1200 x 50 / 72.
  EXPECT_EQ(RowsOf(SequencerRows6224(2, 1000, FullFrame(142), Step6224::kMonochrome)),
            (Rows{{0xEC52, 2},
                  {0xEC44, 0},
                  {0xEC45, 0},
                  {0xEC46, 50000},
                  {0xEC48, 2082},
                  {0xEC49, 0},
                  {0xEC4A, 4225},
                  {0xEC40, 3470833 >> 16},
                  {0xEC41, 3470833 & 0xFFFF}}));
  // Colour: the minimum frame whatever the rate, the shutter time 1200 x 2082.
  EXPECT_EQ(RowsOf(SequencerRows6224(2, 1000, FullFrame(142), Step6224::kColour)),
            (Rows{{0xEC52, 2},
                  {0xEC44, 0},
                  {0xEC45, 0},
                  {0xEC46, 50000},
                  {0xEC48, 2082},
                  {0xEC49, 0},
                  {0xEC4A, 4224},
                  {0xEC40, (1200 * 2082) >> 16},
                  {0xEC41, (1200 * 2082) & 0xFFFF}}));
  // The slowest line at the slowest rate: the product kept in 64 bits before the 50 / 72
  // (65534 x 10984 x 50 would wrap 32 bits).
  const HwList slow = SequencerRows6224(0, 1000, FullFrame(1, 0xFFFE), Step6224::kMonochrome);
  const uint32_t f = uint32_t(uint64_t(65534) * 10984 * 50 / 72);
  EXPECT_EQ(slow.triples()[7].value, f >> 16);
  EXPECT_EQ(slow.triples()[8].value, f & 0xFFFF);
}

}  // namespace
}  // namespace ostrel::models::cooled_c
