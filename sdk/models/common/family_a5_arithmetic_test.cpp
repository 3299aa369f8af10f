// Family A5's arithmetic as tables of cases: exposure to lines, frame length, shutter
// and the 48-bit long-exposure count by readout mode and low noise; gain and black
// level codes; line lengths by link, mode, depth and low noise; the region rule; the
// window rows of the full and binned modes; the per-line transfer of the first board
// and the frame memory of the fourth revision; the configuration tables.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "models/common/family_a5.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::cooled_a {
namespace {

// Packs a sensor write the way both boards send it: the register's high byte picks the FPGA
// address and its low byte shares the value word with the data, so Sensor(0x0512, 0x70) is 0x1270
// written to 0x1005. The data must fit in 8 bits; a larger value would run into the register byte,
// which is why callers mask it first.
HwTriple Sensor(uint16_t reg, uint16_t data) {
  return {kTargetFpga, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data)};
}
HwTriple Fpga(uint16_t reg, uint16_t value) {
  return {kTargetFpga, reg, value};
}

// Compares both the returned numbers and the complete ordered write list, so a row that is added,
// dropped or moved fails even when the arithmetic is right.
TEST(FamilyA5Arithmetic, ExposureLinesFrameShutterAndLongCount) {
  struct Case {
    const char* what;
    const ThreeReadoutRow* row;
    uint32_t time_us, line, height;
    uint8_t mode;
    bool low_noise;
    uint32_t lines, frame, shutter;
    std::array<uint16_t, 3> count;  // bits 32-47, 16-31, 0-15
  };
  // Lines are time x 72 / line length, rounded to nearest: 10000 us at 590 gives 1220.3, so 1220,
  // and 1000 us at 370 gives 194.6, so 195. The frame is the height plus 48 unless the lines reach
  // V - 3; then it becomes lines + 3 and the shutter stays at 3. Below that the shutter is V -
  // lines, halved and rounded down where the mode counts pairs: (3056 - 1220) / 2 = 918. The count
  // is V x line length - 21600000, negative for short frames: 3056 x 590 gives -19796960, whose
  // low 32 bits are 0xFED1EC20.
  const Case cases[] = {
      {"full, low noise off: shutter in line pairs",
       &kCTecA5Mono,
       10000,
       590,
       3008,
       0,
       false,
       1220,
       3056,
       918,
       {0xFFFF, 0xFED1, 0xEC20}},
      {"full, low noise on: single lines",
       &kCTecA5Mono,
       10000,
       860,
       3008,
       0,
       true,
       837,
       3056,
       2219,
       {0xFFFF, 0xFEDE, 0x8340}},
      {"2 x 2: single lines",
       &kCTecA5MonoRev4,
       10000,
       750,
       1500,
       1,
       false,
       960,
       1548,
       588,
       {0xFFFF, 0xFEC8, 0x2028}},
      {"3 x 3: line pairs",
       &kCTecA5Color,
       1000,
       370,
       998,
       2,
       true,
       195,
       1046,
       425,
       {0xFFFF, 0xFEBC, 0x50CC}},
      {"below half a line: one line",
       &kCTecA5Mono,
       1,
       590,
       3008,
       0,
       false,
       1,
       3056,
       1527,
       {0xFFFF, 0xFED1, 0xEC20}},
      {"line length 0: one line",
       &kCTecA5ColorRev4,
       10000,
       0,
       3008,
       0,
       false,
       1,
       3056,
       1527,
       {0xFFFF, 0xFEB6, 0x6900}},
      {"n one short of V - 3 keeps the frame",
       &kCTecA5Mono,
       25006,
       590,
       3008,
       0,
       false,
       3052,
       3056,
       2,
       {0xFFFF, 0xFED1, 0xEC20}},
      {"n of V - 3 lengthens it",
       &kCTecA5Mono,
       25014,
       590,
       3008,
       0,
       false,
       3053,
       3056,
       3,
       {0xFFFF, 0xFED1, 0xEC20}},
      {"1 s: a long frame with a positive count",
       &kCTecA5MonoRev4,
       1000000,
       590,
       3008,
       0,
       false,
       122034,
       122037,
       3,
       {0x0000, 0x0301, 0x1226}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row->frame.label) + ": " + c.what);
    // The expected rows take their addresses from the record's own map, so one table of cases
    // serves both boards; the literal addresses are checked separately after the loop.
    const A5Map& map = A5MapOf(*c.row);
    const A5Exposure e = A5ExposureOf(map, c.time_us, c.line, c.height, c.mode, c.low_noise);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.shutter);
    // The shutter goes out low byte first, with 7 bits in the high byte: 918 is 0x396, so 0x96 and
    // then 0x03. The frame length and the long count go high word first.
    EXPECT_EQ(e.list.triples(),
              (std::vector<HwTriple>{
                  Sensor(0x0016, c.shutter & 0xFF), Sensor(0x0017, (c.shutter >> 8) & 0x7F),
                  Fpga(map.frame_high, uint16_t(c.frame >> 16)),
                  Fpga(map.frame_low, uint16_t(c.frame)), Fpga(map.long_count[0], c.count[0]),
                  Fpga(map.long_count[1], c.count[1]), Fpga(map.long_count[2], c.count[2])}));
  }
  // The two maps' registers.
  EXPECT_EQ(A5MapOf(kCTecA5Color).long_count, (std::array<uint16_t, 3>{0x4400, 0x4500, 0x4600}));
  EXPECT_EQ(A5MapOf(kCTecA5ColorRev4).long_count,
            (std::array<uint16_t, 3>{0x1F05, 0x1F06, 0x1F07}));
}

// Each code is checked twice, as a number and as the register bytes it is split into.
TEST(FamilyA5Arithmetic, GainAndBlackLevelCodes) {
  struct Gain {
    uint16_t gain, code;
  };
  // Below 100 % (0 included) counts as unity instead of dividing by zero.
  for (const Gain& c : {Gain{100, 0}, Gain{200, 2048}, Gain{400, 3072}, Gain{15000, 4068},
                        Gain{50, 0}, Gain{0, 0}}) {
    SCOPED_TRACE(c.gain);
    // The code is 4096 - 409600 / gain with the fraction dropped at the end: 400 % gives 4096 -
    // 1024 = 3072, and 15000 % gives 4068.7, so 4068.
    EXPECT_EQ(GainCodeOf(kInverse12BitGain, c.gain), c.code);
    // The low byte goes first and the upper four bits second: 2048 is 0x800, so 0x0030 takes 0 and
    // 0x0031 takes 8.
    EXPECT_EQ(A5GainList(c.gain).triples(),
              (std::vector<HwTriple>{Sensor(0x0030, c.code & 0xFF),
                                     Sensor(0x0031, (c.code >> 8) & 0x0F)}));
  }
  struct Level {
    uint16_t level;
    bool deep;
    uint16_t value;
  };
  // At 8 bits, level 200 becomes 200 x 64 + 32 = 12832, or 0x3220, written as 0x20 and 0x32. Level
  // 0 still gives 32, while a deep level passes through unscaled.
  for (const Level& c :
       {Level{1, false, 96}, Level{0, false, 32}, Level{10, true, 10}, Level{200, false, 12832}}) {
    SCOPED_TRACE(::testing::Message() << c.level << " deep " << c.deep);
    const uint16_t low = c.value & 0xFF, high = (c.value >> 8) & 0x3F;
    EXPECT_EQ(A5BlackLevelList(c.level, c.deep).triples(),
              (std::vector<HwTriple>{Sensor(0x0040, low), Sensor(0x0041, high), Sensor(0x0042, low),
                                     Sensor(0x0043, high)}));
  }
}

TEST(FamilyA5Arithmetic, LineLengthByLinkModeDepthAndLowNoise) {
  struct Case {
    bool usb3;
    uint8_t mode;
    bool deep, low_noise;
    uint16_t level;
    uint32_t length;
  };
  // At level 2 the 8-bit full mode needs 590 periods on USB 3 and twelve times that, 7080, on USB
  // 2. There low noise adds nothing, although on USB 3 it raises 590 to 860. At 7080 a full frame
  // of 3056 lines takes 21636480 periods, just past the 300 ms base. Levels 7 and 9 must give the
  // same lengths as level 2.
  const Case cases[] = {
      {true, 0, false, false, 2, 590},   {true, 0, false, true, 2, 860},
      {false, 0, false, false, 2, 7080}, {false, 0, false, true, 2, 7080},
      {true, 0, true, true, 0, 3560},    {true, 0, true, false, 1, 1580},
      {true, 1, true, true, 0, 1500},    {true, 2, false, false, 1, 496},
      {false, 0, true, false, 0, 28320}, {false, 1, true, false, 1, 9480},
      {false, 1, false, false, 2, 3540}, {false, 2, true, false, 2, 4440},
      {false, 2, false, true, 0, 4440},  {true, 0, false, false, 7, 590},
      {true, 2, true, false, 9, 370},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "usb3 " << c.usb3 << " mode " << int(c.mode) << " deep " << c.deep
                 << " low noise " << c.low_noise << " level " << c.level);
    EXPECT_EQ(A5LineLength(c.usb3, c.mode, c.deep, c.low_noise, c.level), c.length);
  }
}

TEST(FamilyA5Arithmetic, RegionRule) {
  struct Case {
    const char* what;
    RoiRect in, out;
    uint32_t width, height;
  };
  // Rectangles read left, top, right, bottom. Starts round down and ends round up to the grid, and
  // only then does the minimum size apply: 985 to 990 becomes 984 to 996, which is 12 lines, and
  // grows upwards to 972 because only 2 lines remain below it in a frame of 998.
  const Case cases[] = {
      {"100 x 10 at the corner", {0, 0, 100, 10}, {0, 0, 112, 24}, 3008, 3008},
      {"narrow at the right edge grows left",
       {3000, 0, 3008, 100},
       {2912, 0, 3008, 108},
       3008,
       3008},
      {"low at the bottom grows up", {0, 985, 200, 990}, {0, 972, 208, 996}, 992, 998},
      {"all zero: the mode's frame", {0, 0, 0, 0}, {0, 0, 1488, 1500}, 1488, 1500},
      {"left and right 0 with a height: a strip at the left",
       {0, 12, 0, 60},
       {0, 12, 96, 60},
       3008,
       3008},
      {"the grid: 16 across, 12 down", {17, 13, 215, 130}, {16, 12, 224, 132}, 3008, 3008},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(A5AlignRoi(c.in, c.width, c.height), c.out);
  }
}

TEST(FamilyA5Arithmetic, WindowRowsOfTheFullAndBinnedModes) {
  // The two maps differ in addresses, not in the sensor rows, so the full mode is traced on the
  // first board and the binned modes on the fourth revision.
  const A5Map& first = A5MapOf(kCTecA5Mono);
  const A5Map& rev4 = A5MapOf(kCTecA5MonoRev4);
  // Full mode, 112 x 24 at (32, 12): the sensor crops both ways.
  EXPECT_EQ(A5WindowList(first, 0, false, 112, 24, 32, 12).triples(),
            (std::vector<HwTriple>{Sensor(0x0005, 1), Sensor(0x00A5, 1), Sensor(0x0187, 4),
                                   Sensor(0x00A6, 2), Sensor(0x00A7, 0), Sensor(0x018C, 152),
                                   Sensor(0x018D, 0), Sensor(0x0006, 27), Sensor(0x0007, 0),
                                   Sensor(0x0008, 35), Sensor(0x0009, 0), Fpga(0xA200, 28),
                                   Fpga(0xA400, 24), Fpga(0xA600, 1), Fpga(0xA800, 0x13)}));
  // Low noise selects readout code 0x11.
  EXPECT_EQ(A5WindowList(rev4, 0, true, 3008, 3008, 0, 0).triples().back(), Fpga(0x0B00, 0x11));
  // Expected values for one binned window; top and rows are sensor lines, start is in the FPGA's
  // units of four pixels.
  struct Binned {
    uint8_t mode;
    uint32_t x, y, h;
    uint16_t start, top, rows, code;
  };
  // Binned: the sensor crops rows only (k x y + 15, h + 11 or h + 25); the FPGA starts at
  // (x + 4) / 4, so x 0 -> 1 and x 16 -> 5.
  for (const Binned& c :
       {Binned{1, 0, 0, 1500, 1, 15, 1511, 0x0B}, Binned{1, 16, 100, 600, 5, 215, 611, 0x0B},
        Binned{2, 16, 300, 998, 5, 915, 1023, 0x0D}}) {
    // Mode 2 at y 300 starts at 3 x 300 + 15 = 915 and reads 998 + 25 = 1023 rows; mode 1 at y 100
    // starts at 2 x 100 + 15 = 215.
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " x " << c.x << " y " << c.y);
    // With the column crop switched off in 0x00A5, the list leaves out the four column rows of the
    // full mode. The width still goes out in fours, 992 / 4 = 248.
    EXPECT_EQ(
        A5WindowList(rev4, c.mode, false, 992, c.h, c.x, c.y).triples(),
        (std::vector<HwTriple>{Sensor(0x0005, 1), Sensor(0x00A5, 0), Sensor(0x0187, 0),
                               Sensor(0x0006, c.top & 0xFF), Sensor(0x0007, (c.top >> 8) & 0x3F),
                               Sensor(0x0008, c.rows & 0xFF), Sensor(0x0009, (c.rows >> 8) & 0x3F),
                               Fpga(0x0800, 248), Fpga(0x0900, uint16_t(c.h)),
                               Fpga(0x0A00, c.start), Fpga(0x0B00, c.code)}));
  }
}

TEST(FamilyA5Arithmetic, TransferLayoutsOfBothBoards) {
  struct Line {
    uint32_t w, h;
    bool deep;
    std::array<uint16_t, 3> regs;
  };
  // A line is split into 1024-byte blocks. The first word holds the whole blocks in its low byte
  // and the remainder / 16 in its high byte; the second is the blocks per line, a partial one
  // included, times the height. At 3008 bytes that is 2 blocks and 960 left, so 0x3C02 and 3 x
  // 3008 = 9024. A line of exactly 1024 bytes has no partial block.
  for (const Line& c :
       {Line{3008, 3008, false, {0x3C02, 9024, 0}}, Line{3008, 3008, true, {0x3805, 18048, 0}},
        Line{1024, 100, false, {0x0001, 100, 0}}, Line{992, 998, true, {0x3C01, 1996, 0}}}) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " deep " << c.deep);
    EXPECT_EQ(A5LineTransfer(c.w, c.h, c.deep), c.regs);
  }
  struct Memory {
    uint32_t w, h;
    bool deep, realtime;
    uint32_t slot;
    uint16_t depth;
    std::vector<HwTriple> rows;
  };
  // A slot is the image plus 4096 bytes: 1488 x 1500 + 4096 = 2236096, sent low word first as
  // 0x1EC0 and 0x22. The next pair is slot x depth. The transfer counts the whole frame plus its
  // 68-byte trailer: 2232068 bytes are 2179 blocks of 1024 (0x883) and 772 left, and 772 / 16
  // gives 48.
  const Memory cases[] = {
      {3008,
       3008,
       true,
       false,
       18100224,
       27,
       {Fpga(0xB600, 27), Fpga(0xB800, 0x3000), Fpga(0xBA00, 0x114), Fpga(0xBC00, 0x1000),
        Fpga(0xBE00, 0x1D21), Fpga(0x5A00, 4), Fpga(0x5C00, 0x4508), Fpga(0x5E00, 0)}},
      {3008,
       3008,
       false,
       true,
       9052160,
       55,
       {Fpga(0xB600, 0), Fpga(0xB800, 0x2000), Fpga(0xBA00, 0x8A), Fpga(0xBC00, 0xE000),
        Fpga(0xBE00, 0x1DAC), Fpga(0x5A00, 4), Fpga(0x5C00, 0x2284), Fpga(0x5E00, 0)}},
      {1488,
       1500,
       false,
       false,
       2236096,
       227,
       {Fpga(0xB600, 227), Fpga(0xB800, 0x1EC0), Fpga(0xBA00, 0x22), Fpga(0xBC00, 0x4440),
        Fpga(0xBE00, 0x1E41), Fpga(0x5A00, 48), Fpga(0x5C00, 0x883), Fpga(0x5E00, 0)}},
  };
  for (const Memory& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.w << " x " << c.h << " deep " << c.deep << " realtime " << c.realtime);
    const A5FrameBuffering b = A5FrameBufferingOf(c.w, c.h, c.deep, c.realtime);
    EXPECT_EQ(b.ring.slot_bytes, c.slot);
    EXPECT_EQ(b.ring.depth, c.depth);
    // In real time 0xB600 is 0 although the computed depth is still 55 and the end address still
    // covers all 55 slots.
    EXPECT_EQ(b.rows.triples(), c.rows);
  }
}

TEST(FamilyA5Arithmetic, ConfigurationTablesByReadout) {
  struct Case {
    uint8_t mode;
    bool deep, low_noise;
    size_t rows;
    uint8_t first, binning, timing, ramp;
  };
  // Low noise has its own tables in the full mode only; the last case sets it in the 3 x 3 mode
  // and must still get that mode's single table.
  const Case cases[] = {
      {0, true, false, 80, 0x40, 0x02, 0x70, 0x73},  {0, true, true, 80, 0x41, 0x02, 0x70, 0x73},
      {0, false, false, 81, 0x80, 0x02, 0xB8, 0xAF}, {0, false, true, 81, 0x81, 0x02, 0xC0, 0xAF},
      {1, true, false, 81, 0x84, 0x04, 0x9B, 0xAF},  {2, false, true, 81, 0x88, 0x04, 0x80, 0xC8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "mode " << int(c.mode) << " deep " << c.deep << " low noise " << c.low_noise);
    const std::vector<HwTriple> t = A5TableList(A5TableOf(c.mode, c.deep, c.low_noise)).triples();
    // Stops here on a wrong size, because the fixed indexes and the end - 4 below rely on it.
    ASSERT_EQ(t.size(), c.rows);
    EXPECT_EQ(t[0], Sensor(0x0001, c.first));
    EXPECT_EQ(t[1], Sensor(0x0025, c.binning));
    // Depth changes these rows in the full mode only, so a deep binned readout expects the same
    // values as an 8-bit one.
    const bool deep_rows = c.mode == 0 && c.deep;
    EXPECT_EQ(t[4], Sensor(0x0058, deep_rows ? 0x8A : 0x20));
    EXPECT_EQ(t[5], Sensor(0x0059, deep_rows ? 0x04 : 0x00));
    // The timing and ramp rows, and the closing rows.
    int timing = 0, ramp = 0;
    for (const HwTriple& row : t) {
      // A row adds at most one to each counter, so the totals of 3 and 2 below mean that every
      // listed register carries the case's value, provided none is repeated.
      timing += row == Sensor(0x0512, c.timing) || row == Sensor(0x0513, c.timing) ||
                row == Sensor(0x0514, c.timing);
      ramp += row == Sensor(0x0A2F, c.ramp) || row == Sensor(0x0A36, c.ramp);
      // The full well and conversion gain are single registers no table touches.
      EXPECT_FALSE(row.reg == 0x1006 && (row.value >> 8) == 0x7F);
      // These are the registers that SetHighFullwell and SetConversionGain write. A table that
      // held them would overwrite the chosen setting whenever a depth or low-noise change reloads
      // it.
      EXPECT_FALSE(row.reg == 0x1000 && (row.value >> 8) == 0x2D);
    }
    EXPECT_EQ(timing, 3);
    EXPECT_EQ(ramp, 2);
    EXPECT_EQ(std::vector<HwTriple>(t.end() - 4, t.end()),
              (std::vector<HwTriple>{Sensor(0x00D4, 0), Sensor(0x0501, 8), Sensor(0x0502, 5),
                                     Sensor(0x0503, 0)}));
    // This row, just ahead of the four closing ones, is what makes the other tables 81 rows long
    // against 80 for the deep full mode.
    EXPECT_EQ(t[t.size() - 5] == Sensor(0x00A4, 0), !deep_rows);
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_a
