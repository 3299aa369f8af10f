// Family A11's arithmetic as tables of cases: exposure to lines, frame length, shutter
// and the 48-bit long-exposure count by readout and low noise, with the zero line
// length; gain codes and the high-gain pair, conversion gain and black level; line
// lengths by level, link, readout and depth, with the 16-bit limit; the region rule;
// the window rows of the three readouts; the configuration and start-up tables; the
// single-frame sequence by exposure.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "models/common/family_a10.h"
#include "models/cooled_a/family_a11.h"

namespace ostrel::models::cooled_a {
namespace {

// Builds the triple that SensorByte is expected to produce: the register's high byte picks the
// address and its low byte shares the value with the data, so Sensor(0x041F, 0x1D) is address
// 0x1004, value 0x1F1D. The data is not masked; anything above 0xFF would run into the register
// bits, which is why callers split wide values first.
HwTriple Sensor(uint16_t reg, uint16_t data) {
  return {kTargetFpga, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data)};
}
// A plain FPGA write. The value holds 16 bits, so wider quantities such as the frame length need
// two of these.
HwTriple Fpga(uint16_t reg, uint16_t value) {
  return {kTargetFpga, reg, value};
}

// Compares both the returned numbers and the seven rows made from them, since the rows are what
// reaches the camera.
TEST(FamilyA11Arithmetic, ExposureLinesFrameShutterAndLongCount) {
  struct Case {
    const char* what;
    uint32_t time_us, line, height;
    uint8_t mode;
    bool low_noise;
    uint32_t lines, frame, shutter;
    std::array<uint16_t, 3> count;  // bits 32-47, 16-31, 0-15
  };
  // First case traced: 10000 x 72 / 950 rounds to 758 lines; V0 is 4040 + 56 = 4096, so the
  // shutter is (4096 - 758) / 2 = 1669. The count is 950 x 4096 - 21,600,000 = -17,708,800,
  // negative because the frame is shorter than 300 ms, hence 0xFFFF in the top word. A line length
  // of 72 makes a line last 1 us at the full clock, so in those cases the time equals the line
  // count and lands exactly on either side of the switch to a longer frame. For 2 x 2 the two
  // branches meet there: 2065 + 3 is 2068, which is V0 itself.
  const Case cases[] = {
      {"10 ms at L 950", 10000, 950, 4040, 0, false, 758, 4096, 1669, {0xFFFF, 0xFEF1, 0xC900}},
      {"1 s at L 950: P = 50,401,450", 1000000, 950, 4040, 0, false, 75789, 75791, 2, {0x0000, 0x0301, 0x10AA}},
      {"low noise halves the lines", 10000, 950, 4040, 0, true, 379, 4096, 1858, {0xFFFF, 0xFF96, 0x9480}},
      {"low noise, 1 s", 1000000, 950, 4040, 0, true, 37895, 37897, 2, {0x0000, 0x0180, 0x8DE6}},
      {"2 x 2 lengthens to n + 3 with s = 3", 1000000, 900, 2012, 1, false, 80000, 80003, 3, {0x0000, 0x0301, 0x158C}},
      {"3 x 3 lengthens to n + 2 with s = 2", 1000000, 450, 1342, 2, false, 160000, 160002, 2, {0x0000, 0x0301, 0x0E84}},
      {"mode 0, n = V0 - 3 keeps V0", 4093, 72, 4040, 0, false, 4093, 4096, 1, {0xFFFF, 0xFEBA, 0xE900}},
      {"mode 0, n = V0 - 1 lengthens", 4095, 72, 4040, 0, false, 4095, 4097, 2, {0xFFFF, 0xFEBA, 0xE948}},
      {"2 x 2, n = V0 - 4 keeps V0", 2064, 72, 2012, 1, false, 2064, 2068, 2, {0xFFFF, 0xFEB8, 0xAEA0}},
      {"2 x 2, n = V0 - 3 lengthens", 2065, 72, 2012, 1, false, 2065, 2068, 3, {0xFFFF, 0xFEB8, 0xAEA0}},
      {"below half a line: one line", 1, 950, 4040, 0, false, 1, 4096, 2047, {0xFFFF, 0xFEF1, 0xC900}},
      {"line length 0: one line", 10000, 0, 4040, 0, false, 1, 4096, 2047, {0xFFFF, 0xFEB6, 0x6900}},
      {"line length 0 with low noise: 300 ms of 36 MHz", 10000, 0, 2012, 1, true, 1, 2068, 1033, {0xFFFF, 0xFF5B, 0x3480}},
      {"beyond 32 bits of lines: as 0, one line", 0xFFFFFFFF, 1, 4040, 0, false, 1, 4096, 2047, {0xFFFF, 0xFEB6, 0x7900}},
      {"2 x 2 at most 0xFFFFFFFC", 0xFFFFFFFF, 72, 4040, 1, false, 0xFFFFFFFF, 0xFFFFFFFC, 3, {0x0047, 0xFEB6, 0x67E0}},
      {"full at most 0xFFFFFFFD", 0xFFFFFFFF, 72, 4040, 0, false, 0xFFFFFFFF, 0xFFFFFFFD, 2, {0x0047, 0xFEB6, 0x6828}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const A11Exposure e = A11ExposureOf(c.time_us, c.line, c.height, c.mode, c.low_noise);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.shutter);
    // The order of the rows counts as well as their content: shutter bytes, frame length high word
    // first, then the long count from the top word down. The count is compared as raw 16-bit
    // words, so a negative one must appear in two's complement.
    EXPECT_EQ(e.list.triples(),
              (std::vector<HwTriple>{Sensor(0x0005, c.shutter & 0xFF), Sensor(0x0006, (c.shutter >> 8) & 0x7F),
                                     Fpga(0x4000, uint16_t(c.frame >> 16)), Fpga(0x5000, uint16_t(c.frame)),
                                     Fpga(0x4400, c.count[0]), Fpga(0x4500, c.count[1]), Fpga(0x4600, c.count[2])}));
  }
}

// Covers the three lists that depend only on their arguments, with no readout mode or line length
// involved.
TEST(FamilyA11Arithmetic, GainConversionGainAndBlackLevel) {
  struct Gain {
    uint16_t gain;
    bool high_cg;
    uint16_t code;
    // Expected data of 0x041F and 0x05E2. Both stay 0 below code 3580; above it only the first
    // depends on the conversion gain.
    uint8_t pair_a, pair_b;
  };
  // The expected codes are 4095 less the whole part of 409500 / g. That puts the switch between
  // neighbouring percentages: 793 gives 4095 - 516 = 3579 and leaves the pair off, 794 gives 4095
  // - 515 = 3580 and turns it on.
  for (const Gain& c : {Gain{100, false, 0, 0, 0}, Gain{200, false, 2048, 0, 0}, Gain{400, true, 3072, 0, 0},
                        Gain{793, true, 3579, 0, 0}, Gain{794, false, 3580, 0x0E, 1}, Gain{794, true, 3580, 0x1D, 1},
                        Gain{800, false, 3584, 0x0E, 1}, Gain{10000, true, 4055, 0x1D, 1},
                        Gain{0, false, 0, 0, 0}}) {  // 0 % counts as 100 %
    SCOPED_TRACE(::testing::Message() << c.gain << " % high cg " << c.high_cg);
    EXPECT_EQ(A11GainList(c.gain, c.high_cg).triples(),
              (std::vector<HwTriple>{Sensor(0x003D, c.code & 0xFF), Sensor(0x003E, c.code >> 8),
                                     Sensor(0x003F, c.code & 0xFF), Sensor(0x0040, c.code >> 8),
                                     Sensor(0x041F, c.pair_a), Sensor(0x05E2, c.pair_b)}));
  }
  // HDR writes as high.
  for (const int32_t cg : {0, 1, 2, 0x100}) {
    SCOPED_TRACE(cg);
    // Only the low byte decides, so 0x100 counts as 0 although it is not zero.
    const uint8_t c = (cg & 0xFF) != 0 ? 1 : 0;
    EXPECT_EQ(A11ConversionGainList(cg).triples(),
              (std::vector<HwTriple>{Sensor(0x05E1, c), Sensor(0x05A6, 0x29 + c), Sensor(0x05A8, c ? 0x29 : 0x27)}));
  }
  struct Level {
    uint16_t level;
    bool deep;
    uint16_t value;
  };
  // At 8 bits the level is scaled: 1 becomes 64 + 32 = 96, and 255 becomes 16352, which still fits
  // the 14 bits written. A deep level passes through unscaled.
  for (const Level& c : {Level{1, false, 96}, Level{0, false, 32}, Level{300, true, 300}, Level{255, false, 16352}}) {
    SCOPED_TRACE(::testing::Message() << c.level << " deep " << c.deep);
    EXPECT_EQ(A11BlackLevelList(c.level, c.deep).triples(),
              (std::vector<HwTriple>{Sensor(0x005C, c.value & 0xFF), Sensor(0x005D, (c.value >> 8) & 0x3F)}));
  }
}

// Checks the base table, the division and the limit together. Levels above 2 share the base of
// level 2 but still divide by their own level + 1.
TEST(FamilyA11Arithmetic, LineLengthByLevelLinkReadoutAndDepth) {
  struct Case {
    bool usb3;
    uint8_t mode;
    bool deep;
    uint16_t level;
    uint32_t length;
  };
  // The division drops the fraction: 950 x 10 / 3 gives 3166. The limit applies after it, so on
  // USB 2 the deep full readout is held at level 1 (18960 x 10 / 2 = 94,800) but not at level 2
  // (14160 x 10 / 3 = 47,200).
  const Case cases[] = {
      {true, 0, false, 9, 950},   {true, 0, false, 2, 3166},  {true, 1, true, 9, 1800},   {true, 2, false, 9, 450},
      {true, 2, true, 9, 800},    {true, 0, true, 1, 16500},  {true, 2, false, 0, 8000},  {false, 1, false, 1, 23700},
      {false, 2, false, 0, 44400}, {false, 2, true, 3, 11100},
      // Beyond 16 bits: 141,600, 70,800, 88,800 and 94,800 ticks held at 0xFFFE.
      {false, 0, false, 0, 0xFFFE}, {false, 1, false, 0, 0xFFFE}, {false, 2, true, 0, 0xFFFE},
      {false, 0, true, 1, 0xFFFE},  {false, 0, true, 2, 47200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "usb3 " << c.usb3 << " mode " << int(c.mode) << " deep " << c.deep
                                      << " level " << c.level);
    EXPECT_EQ(A11LineLength(c.usb3, c.mode, c.deep, c.level), c.length);
  }
}

TEST(FamilyA11Arithmetic, RegionRuleAndWindowRows) {
  struct Region {
    RoiRect in, out;
    uint32_t width, height;
  };
  // A 100 x 10 region grows to 112 x 32. One touching the right edge widens to the left, 6000
  // moving to 5968, so it stays inside the frame. An empty region yields the whole frame of the
  // readout.
  for (const Region& c : {Region{{0, 0, 100, 10}, {0, 0, 112, 32}, 6064, 4040},
                          Region{{6000, 0, 6064, 100}, {5968, 0, 6064, 100}, 6064, 4040},
                          Region{{0, 0, 0, 0}, {0, 0, 3024, 2012}, 3024, 2012}}) {
    EXPECT_EQ(A10AlignRoi(c.in, c.width, c.height), c.out);
  }
  struct Window {
    uint8_t mode;
    uint32_t w, h, x, y;
    uint16_t v, rows, start, code;
  };
  // v = y + 59, 2y + 61, 3y + 63; rows (h + 40) / 2; start (x + 8, 12, 10) / 4.
  for (const Window& c : {Window{0, 6064, 4040, 0, 0, 59, 2040, 2, 0x33}, Window{0, 112, 32, 16, 100, 159, 36, 6, 0x33},
                          Window{1, 3024, 2012, 32, 8, 77, 1026, 11, 0x2F},
                          Window{2, 2016, 1342, 64, 200, 663, 691, 18, 0x21}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode));
    // The start is cut to a whole number: in the 3 x 3 case (64 + 10) / 4 gives 18. The high bytes
    // need no mask here because these rows stay well under 14 bits.
    EXPECT_EQ(A11WindowList(c.mode, c.w, c.h, c.x, c.y).triples(),
              (std::vector<HwTriple>{Sensor(0x0022, c.v & 0xFF), Sensor(0x0023, c.v >> 8), Sensor(0x0024, c.rows & 0xFF),
                                     Sensor(0x0025, c.rows >> 8), Fpga(0xA200, uint16_t(c.w / 4)), Fpga(0xA400, uint16_t(c.h)),
                                     Fpga(0xA600, c.start), Fpga(0xA800, c.code)}));
  }
}

TEST(FamilyA11Arithmetic, ConfigurationAndStartUpTables) {
  const std::vector<HwTriple> full = A11TableList(0).triples(), bin2 = A11TableList(1).triples(),
                              bin3 = A11TableList(2).triples();
  // Fatal checks, because the code below indexes up to row 152 and walks the tables in parallel.
  ASSERT_EQ(full.size(), kA11TableRows);
  ASSERT_EQ(bin2.size(), kA11TableRows);
  ASSERT_EQ(bin3.size(), kA11TableRows);
  struct Telling {
    size_t row;
    uint16_t reg;
    std::array<uint8_t, 3> data;
  };
  // Row numbers follow from the register order: 6 single registers and the 16 from 0x0063 to
  // 0x0072 put 0x00C5 at row 22, and the last two rows are 151 and 152.
  for (const Telling& t : {Telling{0, 0x0001, {0x29, 0x39, 0x2F}}, Telling{1, 0x0016, {0x02, 0x07, 0x07}},
                           Telling{2, 0x001C, {0x05, 0x03, 0x02}}, Telling{3, 0x0042, {0x22, 0x88, 0x88}},
                           Telling{22, 0x00C5, {0, 0, 0}}, Telling{23, 0x00C6, {0, 0, 0}},
                           Telling{24, 0x00CA, {1, 1, 1}}, Telling{25, 0x00E9, {0x80, 0x80, 0x80}},
                           Telling{151, 0x08B6, {0, 0, 0}}, Telling{152, 0x08B7, {0, 0, 0}}}) {
    SCOPED_TRACE(t.row);
    EXPECT_EQ(full[t.row], Sensor(t.reg, t.data[0]));
    EXPECT_EQ(bin2[t.row], Sensor(t.reg, t.data[1]));
    EXPECT_EQ(bin3[t.row], Sensor(t.reg, t.data[2]));
  }
  // Counts rows whose data differs, after checking that both tables name the same register. It
  // relies on the tables having equal length.
  const auto differing = [](const std::vector<HwTriple>& a, const std::vector<HwTriple>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].reg, b[i].reg);  // the same registers in the same order
      // The address holds only the page; the upper half of the value holds the register's low
      // byte, so both must match.
      EXPECT_EQ(a[i].value >> 8, b[i].value >> 8);
      n += !(a[i] == b[i]);
    }
    return n;
  };
  // 4 leading rows + 41 shared binned rows + 18 of page 7 = 63. Against 3 x 3 only 13 of page 7
  // differ, giving 58. Between the binned readouts 2 leading rows (0x0001 and 0x001C) and the 18
  // of page 7 differ, giving 20.
  EXPECT_EQ(differing(full, bin2), 63u);
  EXPECT_EQ(differing(full, bin3), 58u);
  EXPECT_EQ(differing(bin2, bin3), 20u);
  // No table row touches a register the driver writes itself: shutter, gain, high-gain
  // pair, conversion gain, black level, window, start-up rows.
  for (const HwTriple& row : full) {
    // Undoes the packing of Sensor: address 0x1005 with value 0x10xx is register 0x0510. Scanning
    // one table is enough, as the registers were found equal in the three.
    const uint16_t reg = uint16_t((row.reg - 0x1000) << 8 | row.value >> 8);
    // The start-up registers 0x00C5, 0x00C6, 0x00CA and 0x00E9 are absent here because they are
    // table rows too; both places write the same values.
    for (const uint16_t own : {0x0000, 0x0002, 0x0003, 0x0005, 0x0006, 0x0022, 0x0023, 0x0024, 0x0025, 0x003D,
                               0x003E, 0x003F, 0x0040, 0x0043, 0x005C, 0x005D, 0x00CE, 0x00D9, 0x041F, 0x04E6,
                               0x05A6, 0x05A8, 0x05E1, 0x05E2})
      EXPECT_NE(reg, own);
  }
  // A11StartList is built from the same pairs the start-up steps use, so a change of value or
  // order there shows up here.
  EXPECT_EQ(A11StartList().triples(),
            (std::vector<HwTriple>{Sensor(0x00E9, 0x80), Sensor(0x00D9, 0x60), Sensor(0x04E6, 0x00),
                                   Sensor(0x00C5, 0x00), Sensor(0x00C6, 0x00), Sensor(0x0000, 0x04),
                                   Sensor(0x00CA, 0x01), Sensor(0x0002, 0x00), Sensor(0x0003, 0x01),
                                   Sensor(0x0043, 0x02), Sensor(0x00CE, 0x00)}));
}

// A11Trigger picks its sequence with this same call and the same two limits. Both limits belong to
// the shorter path: exactly 200000 us is still an ordinary count and exactly 1000000 us still a
// flushed single frame.
TEST(FamilyA11Arithmetic, SingleFrameSequenceByExposure) {
  struct Case {
    uint16_t count;
    uint32_t time_us;
    SingleFramePath path;
  };
  // The exposure matters only for a count of 1; 3 frames of 6 s, or 0xFFFF, take the ordinary
  // count.
  for (const Case& c : {Case{1, 200000, SingleFramePath::kCount}, Case{1, 200001, SingleFramePath::kSingle},
                        Case{1, 1000000, SingleFramePath::kSingle}, Case{1, 1000001, SingleFramePath::kLong},
                        Case{3, 6000000, SingleFramePath::kCount}, Case{0xFFFF, 6000000, SingleFramePath::kCount}}) {
    SCOPED_TRACE(::testing::Message() << c.count << " at " << c.time_us << " us");
    EXPECT_EQ(SingleFramePathOf(c.count, c.time_us, kA11MediumSingleUs, kA11LongSingleUs), c.path);
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_a
