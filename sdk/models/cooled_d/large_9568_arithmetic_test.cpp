// The 9568 x 6380 cameras' arithmetic against the cameras' numbers: readout tables, the
// window rows of each readout and camera, the line period (the full readout's width rule
// and its floors), exposure (whole and paired shutter lines, stretching, the caps, line
// period 0), the region rule, capability words, the chamber sensor's words and the
// uptime counter.
#include "models/cooled_d/large_9568.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace ostrel::models::cooled_d {
namespace {

using Pairs = std::vector<std::pair<uint16_t, uint16_t>>;
// Keeps the order of the list, so comparing the result with a Pairs literal also pins the order of
// the writes. The target is dropped from the pair and is checked here instead; a wrong one is
// reported but its pair is still appended, so the comparison that follows stays complete.
Pairs PairsOf(const HwList& l) {
  Pairs out;
  for (const HwTriple& t : l.triples()) {
    EXPECT_EQ(t.target, kTargetFpga);
    out.emplace_back(t.reg, t.value);
  }
  return out;
}
// One 8-bit sensor register as the FPGA takes it: the page picks the 16-bit address, and the word
// carries the register number in its high byte and the data in its low byte. P(0, 0x06, 45) is
// {0x1000, 0x062D}.
std::pair<uint16_t, uint16_t> P(uint8_t page, uint8_t reg, uint8_t data) {
  return {uint16_t(0x1000 + page), uint16_t(reg << 8 | data)};
}

TEST(Large9568Arithmetic, ReadoutTablesByIndexDepthAndLowNoise) {
  struct Case {
    const Sensor9568Row* row;
    uint8_t index;
    bool deep, low_noise;
    uint16_t readout;
    uint8_t mode;
    bool standby_first;
    size_t pairs;
    // Counted in pairs, not words. These rows may use registers that the page and register check
    // below would reject, so the loop steps over them; zero means the whole middle of the table is
    // checked.
    size_t own_head = 0, own_tail = 0;  // the sensor's further rows after the lead and before the last
  };
  // The full readout answers 0 at high depth and 1 at 8 bits, and low noise shows as bit 0 of the
  // mode byte (0x00 to 0x01, 0x80 to 0x81) with an extra leading pair. The binned readouts answer
  // index + 1. Index 9 must match index 0 with the same flags.
  const Case cases[] = {
      {&kD12, 0, true, false, 0, 0x00, false, 159}, {&kD12, 0, false, false, 1, 0x80, false, 159},
      {&kD12, 0, true, true, 0, 0x01, true, 159},   {&kD12, 0, false, true, 1, 0x81, true, 159},
      {&kD12, 1, true, true, 2, 0x85, true, 161},   {&kD12, 2, false, false, 3, 0x89, true, 161},
      {&kD12, 3, true, false, 4, 0xB7, false, 151}, {&kD12, 9, false, true, 1, 0x81, true, 159},
      {&kD13, 0, true, false, 0, 0x00, false, 154, 3, 2}, {&kD13, 0, false, true, 1, 0x81, true, 154, 2, 2},
      {&kD13, 1, false, false, 2, 0x85, true, 156, 6, 2}, {&kD13, 2, true, true, 3, 0x89, true, 156, 6, 2},
      {&kD13, 3, false, true, 4, 0xB7, false, 146},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " index " << int(c.index) << " deep " << c.deep
                                      << " low noise " << c.low_noise);
    const Mode9568 m = ModeOf9568(*c.row, c.index, c.deep, c.low_noise);
    EXPECT_EQ(m.readout, c.readout);
    // The table is a flat run of words, two to a pair. A wrong size ends the whole test here,
    // because the checks below index from both ends of the table.
    ASSERT_EQ(m.table.size(), 2 * c.pairs);
    size_t at = 0;
    // When register 0x00 = 0x04 on page 0 comes first, the pair with the mode byte moves two words
    // along; `at` follows it so that the later checks serve both table shapes.
    if (c.standby_first) {
      EXPECT_EQ(m.table[0], 0x1000);
      EXPECT_EQ(m.table[1], 0x0004);
      at = 2;
    }
    EXPECT_EQ(m.table[at], 0x1000);
    EXPECT_EQ(m.table[at + 1], 0x0100 | c.mode);
    // The last pair is page 10's 0x96 = 0x01.
    EXPECT_EQ(m.table[m.table.size() - 2], 0x100A);
    EXPECT_EQ(m.table.back(), 0x9601);
    // Only pages 0, 1, 2, 4, 5, 6, 7 and 10, and none of the registers below 0x60 the
    // driver writes itself (window, crop, shutter, gain, black level).
    for (size_t i = at + 2 + 2 * c.own_head; i + 2 + 2 * c.own_tail < m.table.size(); i += 2) {
      // An address below 0x1000 wraps to a large page in 16 bits (0x0A00 gives 0xFA00) and so
      // fails the page check as well.
      const uint16_t page = uint16_t(m.table[i] - 0x1000);
      EXPECT_TRUE(page <= 2 || (page >= 4 && page <= 7) || page == 10) << i;
      EXPECT_GE(m.table[i + 1] >> 8, 0x60) << i;
      EXPECT_FALSE(page == 6 && (m.table[i + 1] >> 8) == 0x7F) << "the conversion gain's register";
    }
  }
  // The two cameras have tables of their own.
  EXPECT_NE(ModeOf9568(kD12, 2, false, false).table.data(), ModeOf9568(kD13, 2, false, false).table.data());
}

// The first row sent is y plus an offset that depends on the readout: with y = 10, 45 means an
// offset of 35 and 57 one of 47. For the colour camera's 9 x 9 readout the offset falls from 113
// to 103 at version 0x0200, while the monochrome camera keeps 113 on both sides of it.
TEST(Large9568Arithmetic, WindowRowsOfEachReadoutAndCamera) {
  struct Case {
    const Sensor9568Row* row;
    uint8_t index;
    uint16_t version;
    uint32_t first, column, mode;
  };
  // A 256 x 100 window at (64, 10) in the binned readouts: rows only, 10 rows past it.
  const Case cases[] = {
      {&kD12, 1, 0x0201, 45, 17, 0x18},  {&kD12, 2, 0x0201, 57, 17, 0x18},  {&kD12, 3, 0x0106, 123, 16, 0x12},
      {&kD12, 3, 0x0200, 113, 16, 0x12}, {&kD13, 1, 0x0106, 45, 18, 0x1B},  {&kD13, 2, 0x0106, 57, 16, 0x19},
      {&kD13, 3, 0x0200, 123, 16, 0x13}, {&kD13, 3, 0x0106, 123, 16, 0x13},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " index " << int(c.index) << " version "
                                      << c.version);
    // The 110 is the height plus 10 (100 + 10), not y + height, although y happens to be 10 too.
    // Likewise the 64 at 0xA200 is the width over 4 (256 / 4) and not x. The column word is where
    // x enters: (64 + bias) / 4 is 16, 17 or 18 by row. Low noise is passed as true and must leave
    // the binned constants alone.
    EXPECT_EQ(PairsOf(WindowList9568(*c.row, c.index, 256, 100, 64, 10, true, c.version)),
              (Pairs{P(0, 0xA5, 0), P(1, 0x87, 0), P(0, 0x06, uint8_t(c.first)), P(0, 0x07, uint8_t(c.first >> 8)),
                     P(0, 0x08, 110), P(0, 0x09, 0), {0xA200, 64}, {0xA400, 100}, {0xA600, uint16_t(c.column)},
                     {0xA800, uint16_t(c.mode)}}));
  }
  // The full readout crops in the sensor: the first column in 16ths, 40 columns more read
  // than sent; its start word and mode constant by camera and low noise.
  struct Full {
    const Sensor9568Row* row;
    bool low_noise;
    uint16_t start, mode;
  };
  // Low noise lowers the mode constant by 2 on both cameras and leaves the start word as it is.
  for (const Full& f : {Full{&kD12, false, 6, 0x2E}, Full{&kD12, true, 6, 0x2C}, Full{&kD13, false, 4, 0x2F},
                        Full{&kD13, true, 4, 0x2D}}) {
    SCOPED_TRACE(::testing::Message() << f.row->frame.label << " low noise " << f.low_noise);
    // x = 0x1230 over 16 is 0x123, split into 0x23 and 1. The columns read are 256 + 40 = 296 =
    // 0x128, split into 0x28 and 1. The first row is 25 + 10 = 35. The start word does not depend
    // on x here, since the sensor has already cropped the columns.
    EXPECT_EQ(PairsOf(WindowList9568(*f.row, 0, 256, 100, 0x1230, 10, f.low_noise, 0x0201)),
              (Pairs{P(0, 0xA5, 1), P(1, 0x87, 4), P(0, 0xA6, 0x23), P(0, 0xA7, 1), P(1, 0x8C, 0x28), P(1, 0x8D, 1),
                     P(0, 0x06, 35), P(0, 0x07, 0), P(0, 0x08, 110), P(0, 0x09, 0), {0xA200, 64}, {0xA400, 100},
                     {0xA600, f.start}, {0xA800, f.mode}}));
  }
  // The whole sensor: 9608 columns read, 6390 rows; an index past 3 is the full readout.
  const Pairs whole = PairsOf(WindowList9568(kD12, 7, 9568, 6380, 0, 0, false, 0x0201));
  // Guards the fixed indexes below. The full-size values need both bytes of each register pair:
  // 9608 is 0x2588 and 6390 is 0x18F6, which the small windows above leave mostly untested in the
  // high byte.
  ASSERT_EQ(whole.size(), 14u);
  EXPECT_EQ(whole[4], P(1, 0x8C, 0x88));
  EXPECT_EQ(whole[5], P(1, 0x8D, 0x25));
  EXPECT_EQ(whole[8], P(0, 0x08, 0xF6));
  EXPECT_EQ(whole[9], P(0, 0x09, 0x18));
  EXPECT_EQ(whole[10], (std::pair<uint16_t, uint16_t>{0xA200, 2392}));
}

// In the full readout the 48 is added after scaling, so the whole width at speed 0, USB 3 and 8
// bits gives 3600 + 48 = 3648 and half of it 1800 + 48 = 1848. At 320 columns the same sum is
// about 168, so the floor of 640 wins. The binned cases pass a width of 100 to show that it has no
// effect there.
TEST(Large9568Arithmetic, LinePeriodBySpeedLinkReadoutDepthAndWidth) {
  struct Case {
    const char* what;
    uint16_t speed;
    bool usb3;
    uint8_t index;
    bool deep, low_noise;
    uint32_t width, line;
  };
  const Case cases[] = {
      // The full readout: the width's share of 9568 columns of the table's value, plus 48.
      {"half width, speed 0, USB 3, 8 bits", 0, true, 0, false, false, 4784, 1848},
      {"320 wide raised to the 8-bit floor", 0, true, 0, false, false, 320, 640},
      {"width 0 is the floor", 0, true, 0, true, false, 0, 2820},
      {"the whole width, low noise at high depth", 0, true, 0, true, true, 9568, 11648},
      {"320 wide, low noise, high depth floor", 0, true, 0, true, true, 320, 5630},
      {"320 wide, low noise, 8-bit floor", 1, true, 0, false, true, 320, 1180},
      {"low noise counts only at high depth", 0, true, 0, false, true, 9568, 3648},
      {"speed 2 on USB 2, 8 bits", 2, false, 0, false, false, 9568, 14448},
      {"speed 1 on USB 3 high depth, a third of the width", 1, true, 0, true, false, 3184, 2820},
      {"an index past 3 is the full readout", 0, false, 6, true, false, 9568, 59048},
      // The binned readouts take the table as it stands.
      {"2 x 2, speed 1, USB 2, high depth", 1, false, 1, true, true, 100, 12800},
      {"3 x 3, speed 0, USB 3, 8 bits", 0, true, 2, false, false, 100, 1180},
      {"9 x 9, any speed past 2, USB 3, 8 bits", 7, true, 3, false, false, 100, 492},
      {"9 x 9, speed 0, USB 2, high depth", 0, false, 3, true, false, 100, 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(LineLengthOf9568(c.speed, c.usb3, c.index, c.deep, c.low_noise, c.width), c.line);
  }
}

// Lines are the ticks over the line period, rounded to nearest: 72,000 / 1848 is 38.96, so 39, and
// the shutter is 3250 - 39 = 3211. In pairs the halving truncates: 3 x 3 gives (2184 - 61) / 2 =
// 1061.
TEST(Large9568Arithmetic, ExposureCountsWholeOrPairedShutterLines) {
  struct Case {
    const char* what;
    uint32_t time_us;
    Timing9568 t;
    uint32_t lines, frame, shutter;
  };
  // A line period of 72 ticks makes one line a microsecond, and height 0 makes the frame 60 lines,
  // so the four edge cases can be read directly. At the stretch limit the frame is still 60, and
  // only the shutter of 3 shows which branch ran. In the two cap cases the lines exceed the capped
  // frame, so frame minus lines would wrap; the shutter must stay 3.
  const Case cases[] = {
      // 72,000 ticks of 1848 a line: 39 lines of 3190 + 60.
      {"2 x 2: whole lines", 1000, {1848, 3190, 1, false}, 39, 3250, 3211},
      {"full, low noise off: pairs of lines", 1000, {3648, 6380, 0, false}, 20, 6440, 3210},
      {"full, low noise on: whole lines", 1000, {3648, 6380, 0, true}, 20, 6440, 6420},
      {"3 x 3 pairs whatever low noise", 1000, {1180, 2124, 2, true}, 61, 2184, 1061},
      {"9 x 9 pairs", 1000, {492, 706, 3, false}, 146, 766, 310},
      {"rounded to the nearest line", 1000, {1000, 706, 3, false}, 72, 766, 347},
      {"0 us: one line in whole lines", 0, {1848, 3190, 1, false}, 1, 3250, 3249},
      {"0 us: two lines in pairs", 0, {492, 706, 3, false}, 2, 766, 382},
      {"line period 0: no lines, never a division", 1000, {0, 706, 3, false}, 2, 766, 382},
      {"line period 0, whole lines", 1000, {0, 3190, 1, false}, 1, 3250, 3249},
      // Past the frame: the frame stretched to the lines plus one (whole) or two (pairs).
      {"10 s stretches the full frame", 10000000, {3648, 6380, 0, false}, 197368, 197370, 3},
      {"10 s stretches the 2 x 2 frame", 10000000, {1848, 3190, 1, false}, 389610, 389611, 3},
      {"frame - 2 whole lines keep the frame", 58, {72, 0, 1, false}, 58, 60, 2},
      {"frame - 1 whole lines stretch it", 59, {72, 0, 1, false}, 59, 60, 3},
      {"frame - 3 paired lines keep the frame", 57, {72, 0, 3, false}, 57, 60, 1},
      {"frame - 2 paired lines stretch it", 58, {72, 0, 3, false}, 58, 60, 3},
      {"the paired frame's cap", 0xFFFFFFFFu, {72, 100, 0, false}, 0xFFFFFFFFu, 0xFFFFFFFDu, 3},
      {"the whole-line frame's cap", 0xFFFFFFFFu, {72, 100, 1, false}, 0xFFFFFFFFu, 0xFFFFFFFDu, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SecondMapExposure x = ExposureOf9568(c.time_us, c.t);
    // The widening comes before the multiplication because 32 bits hold only about 59.6 s of ticks
    // at 72 a microsecond.
    EXPECT_EQ(x.ticks, uint64_t(c.time_us) * 72);
    EXPECT_EQ(x.lines, c.lines);
    EXPECT_EQ(x.frame, c.frame);
    EXPECT_EQ(x.shutter, c.shutter);
    // 21,600,000 is 300 ms at 72,000 ticks a millisecond. The unsigned subtraction is meant to
    // wrap for shorter frames, so both sides are compared modulo 2^64.
    EXPECT_EQ(x.frame_less_300ms, uint64_t(c.t.line_length) * c.frame - 21600000ull);
  }
  // A frame under 0.3 s wraps: 1848 x 3250 ticks less 21,600,000.
  EXPECT_EQ(ExposureOf9568(1000, {1848, 3190, 1, false}).frame_less_300ms & 0xFFFFFFFFFFFFull, 0xFFFFFF120DF0ull);
}

// Rectangles are left, top, right, bottom. Columns 10 to 50 align to 0 to 64, which is enough for
// the monochrome camera's minimum but grows to 128 for the colour one.
TEST(Large9568Arithmetic, RegionRuleByCamera) {
  struct Case {
    const Sensor9568Row* row;
    RoiRect in, out;
  };
  // Near the far edge the growth goes left and up: 9500 to 9560 aligns to 9488 to 9568, 80 columns
  // wide, so the left becomes 9568 - 128 = 9440, and the top becomes 6380 - 32 = 6348.
  const Case cases[] = {
      {&kD12, {10, 5, 50, 20}, {0, 5, 128, 37}},
      {&kD13, {10, 5, 50, 20}, {0, 5, 64, 37}},
      {&kD12, {0, 0, 0, 0}, {0, 0, 9568, 6380}},
      {&kD12, {9500, 6370, 9560, 6380}, {9440, 6348, 9568, 6380}},
      {&kD13, {17, 3, 1000, 503}, {16, 3, 1008, 503}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " {" << c.in.left << ", " << c.in.top << ", "
                                      << c.in.right << ", " << c.in.bottom << "}");
    EXPECT_EQ(AlignRoi9568(*c.row, c.in, 9568, 6380), c.out);
  }
}

// The versions sit on either side of each switch: 0x01FF and 0x0200 for the colour camera (0x03 |
// 0x2C = 0x2F against 0x03 | 0x04 = 0x07), 0x0103 and 0x0104, then 0x0105 and 0x0106 for the
// monochrome one. The colour camera without the flag keeps its bare word.
TEST(Large9568Arithmetic, CapabilityWordsByFpgaVersion) {
  struct Case {
    const Sensor9568Row* row;
    bool flag;
    uint16_t version;
    uint32_t caps;
  };
  const Case cases[] = {
      {&kD12, false, 0x0106, 0x30000003}, {&kD12, true, 0x01FF, 0x3000002F}, {&kD12, true, 0x0200, 0x30000007},
      {&kD13, true, 0x0103, 0x3020102B},  {&kD13, false, 0x0104, 0x3000102B}, {&kD13, false, 0x0105, 0x3000102B},
      {&kD13, false, 0x0106, 0x3400102B},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " version " << c.version);
    EXPECT_EQ(Caps9568(*c.row, c.flag, c.version), c.caps);
  }
}

// Both raw words scale linearly over 65535: temperature runs from -45 to 130 degC and humidity
// from -6 to 119 %. 0x3333 is a fifth of the range, so -45 + 35 = -10.0 degC.
TEST(Large9568Arithmetic, ChamberWordsAndUptime) {
  struct Case {
    const char* what;
    std::array<uint8_t, 6> answer;
    int32_t packed;
  };
  // A negative temperature has to be masked to 16 bits before packing, or its sign bits would
  // overwrite the humidity: -100 becomes 0xFF9C beside 500 = 0x01F4. The end points are passed
  // through unclamped, even a humidity below 0 or above 100 %. The check bytes vary without
  // affecting the result.
  const Case cases[] = {
      {"-10.0 degC at 50.0 %", {0x33, 0x33, 0xAA, 0x72, 0xB0, 0x55}, 0x01F4FF9C},
      {"raw 0: -45.0 degC, -6.0 %", {0, 0, 0, 0, 0, 0}, int32_t(0xFFC4FE3Eu)},
      {"raw 65535: 130.0 degC, 119.0 %", {0xFF, 0xFF, 0, 0xFF, 0xFF, 0}, int32_t(uint32_t(1190) << 16 | 1300)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ChamberHTOf(c.answer), c.packed);
  }
  struct Count {
    std::array<uint16_t, 4> words;
    uint32_t seconds;
  };
  // The first count is 0x2540BE400, or 10,000,000,000, which needs more than 32 bits before the
  // division by 50000 gives 200000. 49999 and 50000 show that the division truncates, and the
  // all-ones count that only the low 32 bits of the quotient are kept.
  for (const Count& c : {Count{{0, 2, 0x540B, 0xE400}, 200000}, Count{{0, 0, 0, 49999}, 0}, Count{{0, 0, 0, 50000}, 1},
                         Count{{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}, 0x588E368Fu}}) {
    EXPECT_EQ(UptimeOf(c.words), c.seconds);
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_d
