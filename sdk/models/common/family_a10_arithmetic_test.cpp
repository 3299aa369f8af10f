// Family A10's arithmetic as tables of cases: exposure to lines, VMAX, SHR and the 48-bit
// long-exposure count by step, with the zero line length; gain codes and bands, the
// conversion-gain byte and the black level; line lengths by link, readout, depth, low
// noise and speed; the region rule; the window rows of both boards; the transfer and
// frame memory; the configuration tables; the single-frame sequence by exposure.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "models/common/family_a10.h"

namespace ostrel::models::cooled_a {
namespace {

// Packs a sensor write into one FPGA register write: the sensor register's high byte picks the
// FPGA register from 0x1000 up, its low byte goes in the value's upper half and the data in the
// lower half. Sensor(0x01DD, 136) is 0x1001 = 0xDD88. The data must fit in 8 bits, because a
// larger value would be ORed into the register's low byte.
HwTriple Sensor(uint16_t reg, uint16_t data) {
  return {kTargetFpga, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data)};
}
HwTriple Fpga(uint16_t reg, uint16_t value) {
  return {kTargetFpga, reg, value};
}
// The sensor register a row writes (0 for an FPGA row).
uint16_t SensorRegOf(const HwTriple& t) {
  // Sensor registers 0x0000 to 0xFFFF map onto 0x1000 to 0x10FF, so an address outside that range
  // is the FPGA's own. The 0 returned for it is also a real sensor register, which callers have to
  // allow for.
  if (t.reg < 0x1000 || t.reg > 0x10FF) return 0;
  // Undoes Sensor() and drops the data byte: 0x1001 = 0xDD88 gives 0x01DD again.
  return uint16_t((t.reg - 0x1000) << 8 | t.value >> 8);
}

// With V = height + 56, the expected values follow n = time x 72 / line, a frame of V or n + 1 (n
// + 2 for line pairs), whichever is greater, and a shutter of frame - n, halved for line pairs. 1
// ms at 1200 gives n = 60, V = 4224 and a shutter of (4224 - 60) / 2 = 2082.
TEST(FamilyA10Arithmetic, ExposureLinesFrameShutterAndLongCount) {
  struct Case {
    const char* what;
    A5Board board;
    uint32_t time_us, line, height;
    bool two_line;
    uint32_t lines, vmax, shr;
    // The count is frame x line - 21600000. For 1 s that is 60002 x 1200 - 21600000 = 50402400 =
    // 0x03011460. A frame shorter than 300 ms gives a negative number, whose two's complement
    // fills the upper words with ones.
    std::array<uint16_t, 3> count;  // bits 47-32, 31-16, 15-0
  };
  // The cases sit on both sides of each switch. In line pairs at V = 1442, n = 1439 still fits the
  // frame and the shutter is 3 / 2 cut to 1, while n = 1441 needs 1443 lines. The last two cases
  // hold the 32-bit limits: n + 1 may not wrap to 0, and an oversized quotient falls back to the
  // minimum instead of being truncated.
  const Case cases[] = {
      {"1 s at L 1200: a long frame", A5Board::kFirst, 1000000, 1200, 4168, true, 60000, 60002, 1, {0x0000, 0x0301, 0x1460}},
      {"1 ms: shorter than 0.3 s, the count wraps", A5Board::kFirst, 1000, 1200, 4168, true, 60, 4224, 2082, {0xFFFF, 0xFF03, 0xC100}},
      {"6 s", A5Board::kRev4, 6000000, 1200, 4168, true, 360000, 360002, 1, {0x0000, 0x1876, 0x3E60}},
      {"line length 0, two-line step: two lines", A5Board::kRev4, 10000, 0, 4168, true, 2, 4224, 2111, {0xFFFF, 0xFEB6, 0x6900}},
      {"line length 0, one-line step: one line", A5Board::kFirst, 10000, 0, 2084, false, 1, 2140, 2139, {0xFFFF, 0xFEB6, 0x6900}},
      {"one-line step, n = V - 2 keeps V", A5Board::kFirst, 26897, 906, 2084, false, 2138, 2140, 2, {0xFFFF, 0xFED3, 0xFE98}},
      {"one-line step, n = V - 1 lengthens to n + 1", A5Board::kFirst, 26910, 906, 2084, false, 2139, 2140, 1, {0xFFFF, 0xFED3, 0xFE98}},
      {"two-line step, n = V - 3 keeps V", A5Board::kRev4, 9071, 454, 1386, true, 1439, 1442, 1, {0xFFFF, 0xFEC0, 0x664C}},
      {"two-line step, n = V - 1 lengthens to n + 2", A5Board::kRev4, 9084, 454, 1386, true, 1441, 1443, 1, {0xFFFF, 0xFEC0, 0x6812}},
      {"1 us: the step's minimum", A5Board::kFirst, 1, 454, 1386, true, 2, 1442, 720, {0xFFFF, 0xFEC0, 0x664C}},
      {"n of 0xFFFFFFFD and more: VMAX 0xFFFFFFFD", A5Board::kFirst, 0xFFFFFFFF, 72, 2084, false, 0xFFFFFFFF, 0xFFFFFFFD, 1, {0x0047, 0xFEB6, 0x6828}},
      {"a quotient beyond 32 bits counts as 0 lines", A5Board::kFirst, 0xFFFFFFFF, 1, 2084, false, 1, 2140, 2139, {0xFFFF, 0xFEB6, 0x715C}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const A5Map& map = A5MapOf(c.board);
    const A10Exposure e = A10ExposureOf(map, c.time_us, c.line, c.height, c.two_line);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.vmax);
    EXPECT_EQ(e.shutter, c.shr);
    // Compares the whole list, so the order counts too: shutter low byte before high, then the
    // frame length and the long count, each from its high word down.
    EXPECT_EQ(e.list.triples(),
              (std::vector<HwTriple>{Sensor(0x0018, c.shr & 0xFF), Sensor(0x0019, (c.shr >> 8) & 0x7F),
                                     Fpga(map.frame_high, uint16_t(c.vmax >> 16)), Fpga(map.frame_low, uint16_t(c.vmax)),
                                     Fpga(map.long_count[0], c.count[0]), Fpga(map.long_count[1], c.count[1]),
                                     Fpga(map.long_count[2], c.count[2])}));
  }
  // The boards' registers: VMAX and the count.
  EXPECT_EQ(A5MapOf(A5Board::kFirst).frame_high, 0x4000);
  // The loop above takes its addresses from the same map as the code under test, so a wrong
  // address would match itself there. These literals are what pins the map.
  EXPECT_EQ(A5MapOf(A5Board::kFirst).long_count, (std::array<uint16_t, 3>{0x4400, 0x4500, 0x4600}));
  EXPECT_EQ(A5MapOf(A5Board::kRev4).frame_low, 0x0600);
  EXPECT_EQ(A5MapOf(A5Board::kRev4).long_count, (std::array<uint16_t, 3>{0x1F05, 0x1F06, 0x1F07}));
  // Line pairs at 3 x 3 and at full resolution without low noise; single lines else.
  EXPECT_TRUE(A10TwoLineStep(0, false));
  EXPECT_FALSE(A10TwoLineStep(0, true));
  EXPECT_FALSE(A10TwoLineStep(1, false));
  // Low noise is set here to show that the 3 x 3 readout ignores it, whereas at full resolution it
  // switches to single lines.
  EXPECT_TRUE(A10TwoLineStep(2, true));
}

// The code is 4095 - 409500 / g with the quotient cut to a whole number: 199 % gives 4095 - 2057 =
// 2038, and 200 % gives 4095 - 2047 = 2048.
TEST(FamilyA10Arithmetic, GainCodesBandsConversionGainAndBlackLevel) {
  struct Gain {
    uint16_t gain;
    bool high_cg;
    uint16_t code;
    // The band is 0x00 below 200 %, 0x02 from 200 % and 0x04 from 794 %. The top band also sets
    // 0x10 in the conversion-gain byte, whose lowest bit is the conversion gain itself; 794 % with
    // high conversion gain is therefore 0x11.
    uint8_t cg_byte, band;
  };
  const Gain gains[] = {
      {100, false, 0, 0x00, 0x00},   {199, false, 2038, 0x00, 0x00}, {200, false, 2048, 0x00, 0x02},
      {200, true, 2048, 0x01, 0x02}, {793, false, 3579, 0x00, 0x02}, {794, false, 3580, 0x10, 0x04},
      {794, true, 3580, 0x11, 0x04}, {10000, false, 4055, 0x10, 0x04},
      {0, false, 0, 0x00, 0x00},  // 0 % counts as 100 %, never divided by
  };
  for (const Gain& c : gains) {
    SCOPED_TRACE(::testing::Message() << c.gain << " % high cg " << c.high_cg);
    // The 12-bit code goes out twice, low byte first: 3580 = 0xDFC is written as 0xFC, 0x0D to
    // both register pairs.
    EXPECT_EQ(A10GainList(c.gain, c.high_cg).triples(),
              (std::vector<HwTriple>{Sensor(0x0030, c.code & 0xFF), Sensor(0x0031, (c.code >> 8) & 0x0F),
                                     Sensor(0x0032, c.code & 0xFF), Sensor(0x0033, (c.code >> 8) & 0x0F),
                                     Sensor(0x002F, c.cg_byte), Sensor(0x004F, c.band)}));
  }
  struct Cg {
    uint32_t gain;
    int32_t cg;
    uint8_t byte;
  };
  // HDR writes as high; a pipeline gain of 0 (none yet) as 100 %.
  for (const Cg& c : {Cg{0, 0, 0x00}, Cg{0, 1, 0x01}, Cg{0, 2, 0x01}, Cg{793, 1, 0x01}, Cg{794, 0, 0x10},
                      Cg{794, 2, 0x11}, Cg{10000, 1, 0x11}}) {
    SCOPED_TRACE(::testing::Message() << c.gain << " % cg " << c.cg);
    // This byte replaces the whole of 0x002F, so it has to carry the same band bit as the gain
    // list. If the two disagreed at 793 or 794 %, switching the conversion gain would also change
    // the band.
    EXPECT_EQ(A10ConversionGainByte(c.gain, c.cg), c.byte);
  }
  struct Level {
    uint16_t level;
    bool deep;
    // Low byte first, the same 16-bit word twice. At 8 bits level 0xC8 becomes 0xC8 x 256 + 128 =
    // 0xC880, hence 0x80, 0xC8; a deep level goes out unscaled, so 0x123 is 0x23, 0x01.
    std::array<uint8_t, 4> rows;  // 0x0042 to 0x0045
  };
  for (const Level& c : {Level{1, false, {0x80, 0x01, 0x80, 0x01}}, Level{0xC8, false, {0x80, 0xC8, 0x80, 0xC8}},
                         Level{0x123, true, {0x23, 0x01, 0x23, 0x01}}, Level{40, true, {40, 0, 40, 0}}}) {
    SCOPED_TRACE(::testing::Message() << c.level << " deep " << c.deep);
    EXPECT_EQ(A10BlackLevelList(c.level, c.deep).triples(),
              (std::vector<HwTriple>{Sensor(0x0042, c.rows[0]), Sensor(0x0043, c.rows[1]), Sensor(0x0044, c.rows[2]),
                                     Sensor(0x0045, c.rows[3])}));
  }
}

TEST(FamilyA10Arithmetic, LineLengthByLinkReadoutDepthLowNoiseAndSpeed) {
  struct Case {
    bool usb3;
    uint8_t mode;
    bool deep, low_noise;
    // The factor 12 / (level + 3) is 1 at level 9, 2 at level 3 and 4 at level 0, so a higher
    // level means a shorter line.
    uint16_t level;
    uint32_t length;
  };
  // Low noise lengthens the line only for deep full-resolution samples on USB 3, 2500 to 5000; the
  // USB 2 base stays 28800 and the 8-bit one 1200. Division cuts the fraction: a base of 5904 at
  // level 4 is 70848 / 7 = 10121.
  const Case cases[] = {
      // The highest level is the base: 14, 37 and 110 frames per second on USB 3.
      {true, 0, false, false, 9, 1200},  {true, 1, false, false, 9, 906},   {true, 2, false, false, 9, 454},
      {true, 0, true, false, 9, 2500},   {true, 0, true, true, 9, 5000},    {true, 0, false, true, 9, 1200},
      {true, 1, true, true, 9, 1200},    {true, 2, true, false, 9, 790},    {true, 0, false, false, 0, 4800},
      {true, 1, false, false, 3, 1812},  {false, 0, false, false, 9, 14400}, {false, 0, false, false, 0, 57600},
      {false, 0, true, true, 9, 28800},  {false, 1, true, false, 9, 9424},  {false, 2, false, false, 9, 2952},
      {false, 2, true, false, 4, 10121},
      // Beyond the register's 16 bits: held at 0xFFFE, so a slower level is never a
      // shorter line (0 would give 115,200, 1 86,400, 2 69,120 ticks).
      {false, 0, true, false, 0, 0xFFFE}, {false, 0, true, false, 1, 0xFFFE}, {false, 0, true, false, 2, 0xFFFE},
      {false, 0, true, false, 3, 57600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "usb3 " << c.usb3 << " mode " << int(c.mode) << " deep " << c.deep
                                      << " low noise " << c.low_noise << " level " << c.level);
    EXPECT_EQ(A10LineLength(c.usb3, c.mode, c.deep, c.low_noise, c.level), c.length);
  }
}

TEST(FamilyA10Arithmetic, RegionRule) {
  struct Case {
    const char* what;
    // Corners as left, top, right, bottom. The left and top edges round down and the right and
    // bottom edges round up, so the result still covers the requested area: 17 to 215 becomes 16
    // to 224.
    RoiRect in, out;
    // The frame of the current readout, which supplies the all-zero result and decides the side to
    // grow to. A region at 6200 to 6224 has nothing to its right, so its left edge moves to 6224 -
    // 96 = 6128.
    uint32_t width, height;
  };
  const Case cases[] = {
      {"all zero: the readout's frame", {0, 0, 0, 0}, {0, 0, 6224, 4168}, 6224, 4168},
      {"all zero at 2 x 2", {0, 0, 0, 0}, {0, 0, 3104, 2084}, 3104, 2084},
      {"narrow and low grows right and down", {100, 10, 150, 20}, {96, 8, 192, 40}, 6224, 4168},
      {"no room on the right grows left", {6200, 0, 6224, 100}, {6128, 0, 6224, 100}, 6224, 4168},
      {"no room below grows up", {0, 4160, 200, 4168}, {0, 4136, 208, 4168}, 6224, 4168},
      {"the grid: 16 across, 4 down", {17, 13, 215, 130}, {16, 12, 224, 132}, 6224, 4168},
      {"left and right 0 with a height: a strip at the left", {0, 12, 0, 60}, {0, 12, 96, 60}, 6224, 4168},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(A10AlignRoi(c.in, c.width, c.height), c.out);
  }
}

TEST(FamilyA10Arithmetic, WindowRowsOfBothBoards) {
  const A5Map& first = A5MapOf(A5Board::kFirst);
  const A5Map& rev4 = A5MapOf(A5Board::kRev4);
  struct Case {
    const char* what;
    const A5Map* map;
    A5Board board;
    uint8_t mode;
    bool low_noise;
    uint32_t w, h, x, y;
    // Rows in writing order. 0x0008 and 0x0009 hold the first row, y + 25 at full resolution;
    // 0x000A and 0x000B hold h + 40 in each readout, so 1000 rows give 1040 = 0x0410. The FPGA's
    // width is w / 4.
    std::vector<HwTriple> rows;
  };
  // The first board crops columns in the FPGA, starting at (x + 24) / 4 at full resolution: x = 96
  // gives 30. On the fourth revision the sensor crops them, with x / 16 in 0x00A8 and 0x00A9 and w
  // + 40 in 0x01DD and 0x01DE, so the FPGA start stays 24 / 4 = 6 whatever x is. The last row is
  // 0x17 for a binned readout even with low noise on.
  const Case cases[] = {
      {"first board, full, 96 x 32 at (96, 8)", &first, A5Board::kFirst, 0, false, 96, 32, 96, 8,
       {Sensor(0x0008, 33), Sensor(0x0009, 0), Sensor(0x000A, 72), Sensor(0x000B, 0), Fpga(0xA200, 24),
        Fpga(0xA400, 32), Fpga(0xA600, 30), Fpga(0xA800, 0x2D)}},
      {"first board, full, low noise, x 4000", &first, A5Board::kFirst, 0, true, 2000, 1000, 4000, 0,
       {Sensor(0x0008, 25), Sensor(0x0009, 0), Sensor(0x000A, 0x10), Sensor(0x000B, 0x04), Fpga(0xA200, 500),
        Fpga(0xA400, 1000), Fpga(0xA600, 1006), Fpga(0xA800, 0x2B)}},
      {"first board, 2 x 2: rows 2y + 25, columns (x + 32) / 4", &first, A5Board::kFirst, 1, true, 3104, 2084, 16,
       100,
       {Sensor(0x0008, 225), Sensor(0x0009, 0), Sensor(0x000A, 0x4C), Sensor(0x000B, 0x08), Fpga(0xA200, 776),
        Fpga(0xA400, 2084), Fpga(0xA600, 12), Fpga(0xA800, 0x17)}},
      {"fourth revision, 3 x 3: rows 3y + 27", &rev4, A5Board::kRev4, 2, false, 2064, 1386, 0, 300,
       {Sensor(0x00A7, 0), Sensor(0x01D8, 0), Sensor(0x0008, 0x9F), Sensor(0x0009, 0x03), Sensor(0x000A, 0x92),
        Sensor(0x000B, 0x05), Fpga(0x0800, 516), Fpga(0x0900, 1386), Fpga(0x0A00, 6), Fpga(0x0B00, 0x17)}},
      {"fourth revision, full: the sensor crops the columns", &rev4, A5Board::kRev4, 0, false, 96, 32, 96, 8,
       {Sensor(0x00A7, 1), Sensor(0x01D8, 4), Sensor(0x0008, 33), Sensor(0x0009, 0), Sensor(0x000A, 72),
        Sensor(0x000B, 0), Sensor(0x00A8, 6), Sensor(0x00A9, 0), Sensor(0x01DD, 136), Sensor(0x01DE, 0),
        Fpga(0x0800, 24), Fpga(0x0900, 32), Fpga(0x0A00, 6), Fpga(0x0B00, 0x2D)}},
      {"fourth revision, full, low noise, x 4096 sets the column's high bit", &rev4, A5Board::kRev4, 0, true, 2112,
       4168, 4096, 0,
       {Sensor(0x00A7, 1), Sensor(0x01D8, 4), Sensor(0x0008, 25), Sensor(0x0009, 0), Sensor(0x000A, 0x70),
        Sensor(0x000B, 0x10), Sensor(0x00A8, 0), Sensor(0x00A9, 1), Sensor(0x01DD, 0x68), Sensor(0x01DE, 0x08),
        Fpga(0x0800, 528), Fpga(0x0900, 4168), Fpga(0x0A00, 6), Fpga(0x0B00, 0x2B)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(A10WindowList(*c.map, c.board, c.mode, c.low_noise, c.w, c.h, c.x, c.y).triples(), c.rows);
  }
}

// The first word holds the units in its high byte and the blocks in its low byte. A deep line is
// 12 x 512 + 10 x 8 = 6224 pixels, so 0x0A0C, and the partial block counts as a 13th: 13 x 4168 =
// 54184 = 0xD3A8. At 8 bits it is 7 x 4168 = 29176 = 0x71F8.
TEST(FamilyA10Arithmetic, TransferAndFrameMemoryOfTheFullFrame) {
  // First board, per line: 12 blocks of 512 pixels and 10 units of 8, 13 x 4168 blocks.
  EXPECT_EQ(A5LineTransfer(6224, 4168, true), (std::array<uint16_t, 3>{0x0A0C, 0xD3A8, 0}));
  // 8 bits: 6 blocks of 1024 and 5 units of 16.
  EXPECT_EQ(A5LineTransfer(6224, 4168, false), (std::array<uint16_t, 3>{0x0506, 0x71F8, 0}));
  const A5FrameBuffering deep = A5FrameBufferingOf(6224, 4168, true, false);
  // The depth multiplies into the rows below: one frame takes 0x0317BD00, low word first, and
  // eight of them end at 0x18BDE800. A change of depth therefore moves both 0xB600 and the 0xBC00,
  // 0xBE00 pair.
  EXPECT_EQ(deep.ring.depth, 8);
  EXPECT_EQ(deep.rows.triples(),
            (std::vector<HwTriple>{Fpga(0xB600, 8), Fpga(0xB800, 0xBD00), Fpga(0xBA00, 0x0317),
                                   Fpga(0xBC00, 0xE800), Fpga(0xBE00, 0x18BD), Fpga(0x5A00, 20),
                                   Fpga(0x5C00, 0xC5EB), Fpga(0x5E00, 0)}));
  // Realtime: the depth register 0, the rest unchanged.
  EXPECT_EQ(A5FrameBufferingOf(6224, 4168, true, true).rows.triples()[0], Fpga(0xB600, 0));
}

TEST(FamilyA10Arithmetic, ConfigurationTables) {
  const std::vector<HwTriple> base = A10TableList(A10Table::kFull8).triples();
  // Stops the test on a wrong size, because the checks that follow index the first and last seven
  // rows directly.
  ASSERT_EQ(base.size(), kA10TableRows);
  // The camera's first and last rows.
  EXPECT_EQ(std::vector<HwTriple>(base.begin(), base.begin() + 7),
            (std::vector<HwTriple>{Sensor(0x0001, 0x00), Sensor(0x0002, 0x54), Sensor(0x000E, 0x18),
                                   Sensor(0x0027, 0x06), Sensor(0x0028, 0x00), Sensor(0x002A, 0x0A),
                                   Sensor(0x0054, 0xBD)}));
  for (size_t i = 0; i < 7; ++i) EXPECT_EQ(base[kA10TableRows - 7 + i], Sensor(uint16_t(0x0A75 + i), 0));
  // Rows by sensor page.
  std::array<int, 16> pages{};
  for (const HwTriple& t : base) ++pages[SensorRegOf(t) >> 8];
  // The counts add up to 125, so each row is accounted for. An FPGA row would be counted on page
  // 0, since SensorRegOf gives 0 for it.
  EXPECT_EQ(pages, (std::array<int, 16>{26, 2, 1, 0, 8, 42, 31, 1, 0, 0, 14, 0, 0, 0, 0, 0}));
  // No row touches a register the driver writes itself: shutter, conversion gain and band,
  // gain, black level, window, full well, the start-up rows.
  const std::set<uint16_t> own = {0x0000, 0x0003, 0x0007, 0x0008, 0x0009, 0x000A, 0x000B, 0x0018, 0x0019,
                                  0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0042, 0x0043, 0x0044, 0x0045,
                                  0x004F, 0x0051, 0x00A7, 0x00A8, 0x00A9, 0x0113, 0x01D8, 0x01DD, 0x01DE,
                                  0x01EE, 0x067F};
  // Each table against the 8-bit normal one: rows that differ, and some of their values.
  struct Case {
    A10Table table;
    // Rows that differ from the 8-bit normal table at the same position; 0 skips that comparison.
    size_t differing;
    std::vector<HwTriple> rows;
  };
  const Case cases[] = {
      {A10Table::kFull8LowNoise, 2, {Sensor(0x0001, 0x01), Sensor(0x02D3, 0x01)}},
      {A10Table::kFullDeep,
       48,
       {Sensor(0x0001, 0x00), Sensor(0x0002, 0x80), Sensor(0x0069, 0x30), Sensor(0x006C, 0xE6), Sensor(0x006D, 0x00),
        Sensor(0x00E2, 0x22), Sensor(0x0513, 0x70), Sensor(0x0575, 0x02), Sensor(0x0584, 0x16), Sensor(0x0673, 0x11),
        Sensor(0x0677, 0x11), Sensor(0x068A, 0x22), Sensor(0x0A2F, 0x8F), Sensor(0x0A37, 0x01)}},
      {A10Table::kFullDeepLowNoise,
       0,  // counted against the deep table below
       {Sensor(0x0001, 0x01), Sensor(0x02D3, 0x01), Sensor(0x0677, 0x33), Sensor(0x0A31, 0x95), Sensor(0x0A32, 0x00),
        Sensor(0x0002, 0x80), Sensor(0x0676, 0x11)}},
      {A10Table::kBin2, 2, {Sensor(0x0001, 0x05), Sensor(0x002A, 0x04)}},
      {A10Table::kBin3, 2, {Sensor(0x0001, 0x07), Sensor(0x002A, 0x04)}},
  };
  // Compares position by position, which is meaningful only for tables that list the same
  // registers in the same order, and needs b to be at least as long as a. Both are checked for
  // each table in the loop below.
  const auto differing = [](const std::vector<HwTriple>& a, const std::vector<HwTriple>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += !(a[i] == b[i]);
    return n;
  };
  const std::vector<HwTriple> deep = A10TableList(A10Table::kFullDeep).triples();
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.table));
    const std::vector<HwTriple> t = A10TableList(c.table).triples();
    ASSERT_EQ(t.size(), kA10TableRows);
    for (size_t i = 0; i < t.size(); ++i) {
      EXPECT_EQ(SensorRegOf(t[i]), SensorRegOf(base[i]));  // the same registers in the same order
      // A table row on one of these registers would overwrite the driver's own setting with a
      // constant when the table is written. An FPGA row is caught as well, because it reads as
      // register 0x0000, which is in the set.
      EXPECT_EQ(own.count(SensorRegOf(t[i])), 0u) << std::hex << SensorRegOf(t[i]);
    }
    if (c.differing != 0) {
      EXPECT_EQ(differing(t, base), c.differing);
    }
    // Looks for the row anywhere in the table; its position is already covered by the register
    // comparison above.
    for (const HwTriple& row : c.rows) EXPECT_NE(std::find(t.begin(), t.end(), row), t.end()) << std::hex << row.value;
  }
  // Low noise on deep samples: 0x0001, 0x02D3, 0x0677 and the six rows of the 0x0A2F group.
  EXPECT_EQ(differing(A10TableList(A10Table::kFullDeepLowNoise).triples(), deep), 9u);
  // The readout picks the table.
  EXPECT_EQ(A10TableOf(0, true, false), A10Table::kFullDeep);
  EXPECT_EQ(A10TableOf(0, false, true), A10Table::kFull8LowNoise);
  // Binning by 2 has a single table, so depth and low noise, both set here, do not change the
  // choice.
  EXPECT_EQ(A10TableOf(1, true, true), A10Table::kBin2);
  EXPECT_EQ(A10TableOf(2, false, false), A10Table::kBin3);
}

// Both limits are exclusive: exactly 200000 us is still counted and 200001 us is flushed; exactly
// 5000000 us is still flushed and 5000001 us runs long. Only a count of 1 looks at the exposure,
// so 0, 3 and 0xFFFF frames of 6 s stay on the ordinary count.
TEST(FamilyA10Arithmetic, SingleFrameSequenceByExposure) {
  struct Case {
    uint16_t count;
    uint32_t time_us;
    SingleFramePath path;
  };
  for (const Case& c : {Case{1, 100000, SingleFramePath::kCount}, Case{1, 200000, SingleFramePath::kCount},
                        Case{1, 200001, SingleFramePath::kSingle}, Case{1, 1000000, SingleFramePath::kSingle},
                        Case{1, 5000000, SingleFramePath::kSingle}, Case{1, 5000001, SingleFramePath::kLong},
                        Case{1, 6000000, SingleFramePath::kLong}, Case{3, 6000000, SingleFramePath::kCount},
                        Case{0xFFFF, 6000000, SingleFramePath::kCount}, Case{0, 6000000, SingleFramePath::kCount}}) {
    SCOPED_TRACE(::testing::Message() << c.count << " at " << c.time_us << " us");
    EXPECT_EQ(SingleFramePathOf(c.count, c.time_us, kA10MediumSingleUs, kA10LongSingleUs), c.path);
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_a
