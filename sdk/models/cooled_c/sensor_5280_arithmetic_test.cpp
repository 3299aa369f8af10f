// The 5280 x 3954 colour camera's arithmetic against the camera's numbers: the exposure
// (frame length from the precise rate with its minimum, precise 0 and line length 0, the
// 2-line margin, the timer rows), the sequencer step, gain codes, the conversion-gain
// bursts by mode, line lengths and the frame-rate bounds, the window rows of the five
// readouts and the mode tables' counts and telling rows.
#include "models/cooled_c/sensor_5280.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "models/cooled_c/hw_rows_test_support.h"
#include "models/common/io_family_timing.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::cooled_c {
namespace {

using testing::Rows;
using testing::RowsOf;

TEST(Sensor5280Arithmetic, ExposureFrameLengthShutterAndTimerRows) {
  // 1000 us at full frame, L 736, precise 170: V 3996, L 68, S 3928.
  const Exposure5280 x = ExposureOf5280(1000, 736, 170, 3954, 0);
  // The 1000 us are 50000 ticks at 50 ticks a microsecond. The rate 170 with a 736-tick line asks
  // for 3996 lines, more than the 3988-line minimum, so the rate sets the frame length here.
  EXPECT_EQ(x.frame, 3996u);
  // 50000 / 736 is 67.9, rounded to the nearest line. The shutter is then counted from the frame's
  // end: 3996 - 68 = 3928, so a longer exposure gives a smaller shutter value.
  EXPECT_EQ(x.lines, 68u);
  EXPECT_EQ(x.shutter, 3928u);
  const uint32_t s = 736 * 3928, r = 3988 * 736;
  // A 0x1002 row packs a sensor address into the high byte and its data into the low byte: 3928 is
  // 0x0F58, sent as 0x0758 and 0x080F. The other rows carry plain 16-bit values, so anything wider
  // is split with the high half first. 0xEC63 holds one line more than the exposure, 68 + 1.
  EXPECT_EQ(RowsOf(x.list), (Rows{{0x1002, 0x0700 | (3928 & 0xFF)},
                                  {0x1002, 0x0800 | (3928 >> 8)},
                                  {0x0500, 0},
                                  {0x0600, 3996},
                                  {0xEC05, 0},
                                  {0xEC06, 0},
                                  {0xEC10, 50000},
                                  {0xEC30, uint16_t(s >> 16)},
                                  {0xEC31, uint16_t(s & 0xFFFF)},
                                  {0xEC24, 0},
                                  {0xEC0C, uint16_t(r >> 16)},
                                  {0xEC25, uint16_t(r & 0xFFFF)},
                                  {0xEC62, 0},
                                  {0xEC63, 69},
                                  {0xEC66, 3988}}));
  struct Case {
    const char* name;
    uint32_t time_us, line, precise, height;
    uint8_t mode;
    uint32_t lines, frame, shutter;
  };
  // Each row isolates one limit. Rate 0 and line length 0 must both fall back to the minimum frame
  // instead of dividing by zero. In the last row 79860 us make 3993000 ticks, or 5425 lines, which
  // no longer fit the 3996-line frame. The frame grows to 5425 + 2 and the shutter stops at 2.
  const Case cases[] = {
      {"0 us is two lines", 0, 736, 170, 3954, 0, 2, 3996, 3994},
      {"precise 0 is the minimum frame", 1000, 736, 0, 3954, 0, 68, 3988, 3920},
      {"line length 0 counts the floor of 2 lines", 1000, 0, 170, 3954, 0, 2, 3988, 3986},
      {"mode 2: twice the window + 40", 1000, 680, 0, 1976, 2, 74, 3992, 3918},
      {"at the margin", 79860, 736, 170, 3954, 0, 5425, 5427, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Exposure5280 e = ExposureOf5280(c.time_us, c.line, c.precise, c.height, c.mode);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.shutter);
  }
  // The sequencer step: ticks taken to 32 bits (saturated), 0xEC47 = 0.
  EXPECT_EQ(RowsOf(SequencerRows5280(3, x, 736)), (Rows{{0xEC52, 3},
                                                        {0xEC44, 0},
                                                        {0xEC46, 50000},
                                                        {0xEC47, 0},
                                                        {0xEC48, 3928},
                                                        {0xEC49, 0},
                                                        {0xEC4A, 3996},
                                                        {0xEC40, uint16_t(s >> 16)},
                                                        {0xEC41, uint16_t(s & 0xFFFF)}}));
  // 5e9 ticks exceed 32 bits. The step has just two registers for them, so both halves must read
  // 0xFFFF; plain truncation would leave 705032704 ticks, about 14 s instead of 100 s. The normal
  // exposure list has a third register and keeps the full count, 5e9 >> 32 = 1.
  const Exposure5280 long_one = ExposureOf5280(100000000, 736, 170, 3954, 0);  // 5e9 ticks
  const HwList step = SequencerRows5280(0, long_one, 736);
  EXPECT_EQ(step.triples()[1].value, 0xFFFFu);
  EXPECT_EQ(step.triples()[2].value, 0xFFFFu);
  EXPECT_EQ(long_one.list.triples()[4].value, 1u);  // 0xEC05 carries bits 32-47
}

TEST(Sensor5280Arithmetic, GainCodesAndTheConversionGainBursts) {
  struct Case {
    uint32_t gain;
    uint16_t code;
  };
  // The codes follow 4095 x (1 - 100 / gain), rounded down: 200 gives 2047.5 and so 2047, 5000
  // gives 4013.1 and so 4013. A gain of 0 has to yield code 0 as 100 does, without a division by
  // zero.
  for (const Case c : {Case{100, 0}, Case{0, 0}, Case{200, 2047}, Case{300, 2730}, Case{5000, 4013}}) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(GainCodeOf(kInverse12BitGainCodeDown, c.gain), c.code);
  }
  // The code 2047 (0x07FF) is written twice, to 0x75/0x76 and to 0x77/0x78, low byte first in each
  // pair.
  EXPECT_EQ(RowsOf(GainList5280(200)),
            (Rows{{0x1002, 0x75FF}, {0x1002, 0x7607}, {0x1002, 0x77FF}, {0x1002, 0x7807}}));
  // The sequencer does not take the sensor's code: the same gain of 200 is 2048 here against 2047
  // above, so the two conversions cannot be swapped.
  EXPECT_EQ(RowsOf(SequencerGainRows5280(1, 200)), (Rows{{0xEC52, 1}, {0xEC42, 2048}, {0xEC43, 2048}}));
  EXPECT_EQ(RowsOf(ConversionGainList5280(0, true)), (Rows{{0x1003, 0xDEDA},
                                                           {0x1003, 0xDF00},
                                                           {0x1005, 0x004D},
                                                           {0x1005, 0x02AD},
                                                           {0x1005, 0x0A86},
                                                           {0x1005, 0x0B10},
                                                           {0x1005, 0x0C0E},
                                                           {0x1005, 0x0D11}}));
  EXPECT_EQ(RowsOf(ConversionGainList5280(2, false)), (Rows{{0x1003, 0xDE84},
                                                            {0x1003, 0xDF01},
                                                            {0x1005, 0x0000},
                                                            {0x1005, 0x0200},
                                                            {0x1005, 0x0A00},
                                                            {0x1005, 0x0B00},
                                                            {0x1005, 0x0C00},
                                                            {0x1005, 0x0D00}}));
  // The binned modes 3 and 4 have no conversion-gain burst. The empty list is what lets the driver
  // accept a conversion-gain change there with S_OK and write nothing.
  EXPECT_TRUE(ConversionGainList5280(3, true).triples().empty());
  EXPECT_TRUE(ConversionGainList5280(4, true).triples().empty());
}

TEST(Sensor5280Arithmetic, LineLengthsAndFrameRateBounds) {
  struct Case {
    bool usb3;
    uint8_t mode;
    bool deep;
    uint32_t base;
  };
  // On USB 3 two bytes a sample double the line, as 736 to 1472 and 554 to 1108 show. USB 2 needs
  // far longer lines for the same readout, 7788 against 736 at full frame.
  const Case cases[] = {{true, 0, false, 736},  {true, 1, true, 1472}, {true, 2, false, 680}, {true, 3, false, 554},
                        {true, 4, true, 1108},  {false, 0, false, 7788}, {false, 2, false, 3864},
                        {false, 3, false, 2544}, {false, 4, true, 1612}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "usb3 " << c.usb3 << " mode " << int(c.mode) << " deep " << c.deep);
    EXPECT_EQ(BaseLine5280(c.usb3, c.mode, c.deep), c.base);
  }
  // The minimum frame is the window height plus 34 lines, 3954 + 34. Mode 2 counts its height
  // twice and adds 40 instead, 2 x 1976 + 40.
  EXPECT_EQ(MinFrame5280(0, 3954), 3988u);
  EXPECT_EQ(MinFrame5280(2, 1976), 3992u);
  // The line length grows as the bandwidth percentage falls, so 50 % doubles it. At 1 % the USB 2
  // line would be 778800, too wide for its 16-bit register, and is capped at 0xFFFE.
  EXPECT_EQ(LineLengthFor(736, 50), 1472u);
  EXPECT_EQ(LineLengthFor(7788, 1), 0xFFFEu);
  EXPECT_EQ(MaxPreciseOf(kPreciseTicks5280, 3988, 736), 170u);
  // The lowest rate is rounded up, because 10 would need a frame of about 67900 lines, beyond the
  // 65520 allowed. The highest rate above is rounded down for the mirrored reason: a faster one
  // would need a frame below the minimum.
  EXPECT_EQ(MinPreciseOf(kPreciseTicks5280, 736, 65520), 11u);
}

TEST(Sensor5280Arithmetic, WindowRowsOfTheFiveReadouts) {
  // Mode 2, top 10, height 100: start 2 x 10 + 51, size 2 x 100 + 4, output top 11.
  EXPECT_EQ(RowsOf(WindowList5280(2, 320, 100, 8, 10)), (Rows{{0x1002, 0x0E00 | 71},
                                                              {0x1002, 0x0F00},
                                                              {0x1002, 0x1000 | 204},
                                                              {0x1002, 0x1100},
                                                              {0x0800, 80},
                                                              {0x0900, 100},
                                                              {0x0A00, (8 + 36) / 4},
                                                              {0x0B00, 11}}));
  struct Case {
    uint8_t mode;
    uint32_t start, size, column, top;
  };
  // Start and size are in sensor rows, the size with a few rows to spare: 3954 + 4 in mode 0, 1316
  // + 2 in mode 3.
  const Case cases[] = {{0, 51, 3958, 72 / 4, 23}, {1, 51, 3956, 732 / 4, 23},
                        {3, 51, 1318, 28 / 4, 9},                   {4, 51, 440, 12 / 4, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode));
    const Mode5280 m = ModeOf5280(c.mode);
    const HwList l = WindowList5280(c.mode, m.width, m.height, 0, 0);
    // The masks drop the sensor address from the high byte. The indexes depend on the list's
    // order: start low and high, size low and high, width, height, column, top.
    EXPECT_EQ(l.triples()[0].value & 0xFF, c.start & 0xFF);
    EXPECT_EQ(l.triples()[2].value & 0xFF, c.size & 0xFF);
    EXPECT_EQ(l.triples()[3].value & 0xFF, (c.size >> 8) & 0x0F);
    EXPECT_EQ(l.triples()[6].value, c.column);
    EXPECT_EQ(l.triples()[7].value, c.top);
  }
  // 9 x 9: the start moves by 9 rows a row of the region.
  EXPECT_EQ(WindowList5280(4, 64, 32, 0, 4).triples()[0].value & 0xFF, 9u * 4 + 51);
}

TEST(Sensor5280Arithmetic, ModeTablesKeepTheirCountsAndTellingRows) {
  for (uint8_t mode = 0; mode < 5; ++mode) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(mode));
    const std::span<const HwTriple> t = ModeTable5280(mode);
    // Asserted, since the checks below index the table and take its last row.
    ASSERT_EQ(t.size(), mode <= 2 ? 56u : 54u);
    EXPECT_EQ(t[0], (HwTriple{kTargetFpga, 0x1002, uint16_t(0x0100 | (mode <= 2 ? 0x01 : mode == 3 ? 0x0B : 0x0F))}));
    EXPECT_EQ(t.back(), (HwTriple{kTargetFpga, 0x0400, mode}));
    // Banks 2 to 5 in order; the bank-5 rows are the low conversion-gain values.
    uint16_t bank = 0x1002;
    // The last row is left out because its register 0x0400 lies below the sensor banks and would
    // break the ascending order.
    for (const HwTriple& r : t.first(t.size() - 1)) {
      EXPECT_GE(r.reg, bank);
      bank = r.reg;
      if (r.reg == 0x1005) {
        EXPECT_EQ(r.value & 0xFF, 0u);
      }
      // No row the driver writes itself.
      if (r.reg == 0x1002) {
        // Exposure writes 0x07 and 0x08, the window 0x0E to 0x11 and the gain 0x75 to 0x78. A
        // table row at one of these addresses would overwrite the current setting whenever the
        // table is sent again, as on a still switch.
        for (const uint16_t own : {0x00, 0x02, 0x07, 0x08, 0x09, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x75, 0x76, 0x77, 0x78})
          EXPECT_NE(r.value >> 8, own);
      }
    }
  }
  // The last row holds the mode number and must differ. Passing both ends makes tables of unequal
  // length compare as different instead of reading past the shorter one.
  const auto same_but_last = [](uint8_t a, uint8_t b) {
    const std::span<const HwTriple> x = ModeTable5280(a), y = ModeTable5280(b);
    return std::equal(x.begin(), x.end() - 1, y.begin(), y.end() - 1);
  };
  // Modes 0 to 2 share one sensor setup, so 2 x 2 binning leaves the sensor reading full rows;
  // that fits mode 2's doubled window and minimum frame.
  EXPECT_TRUE(same_but_last(0, 1));
  EXPECT_TRUE(same_but_last(0, 2));
  const std::span<const HwTriple> m3 = ModeTable5280(3), m4 = ModeTable5280(4);
  // Here the first row is skipped too, since it holds the readout byte, 0x0B for mode 3 and 0x0F
  // for mode 4.
  EXPECT_TRUE(std::equal(m3.begin() + 1, m3.end() - 1, m4.begin() + 1, m4.end() - 1));
}

}  // namespace
}  // namespace ostrel::models::cooled_c
