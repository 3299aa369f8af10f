// Family A12's arithmetic as tables of cases, one revision column: line lengths by
// level, link, mode, depth, low noise and window; exposure to lines, frame length,
// shutter and the long-exposure count; gain codes and bands; black level; the region
// rule; the window rows; the sensor tables; the fourth revision's frame memory.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "models/cooled_a/family_a12.h"

namespace ostrel::models::cooled_a {
namespace {

// The register's high byte selects the FPGA register and its low byte becomes the top half of the
// value, so Sensor(0x018C, 0x28) is FPGA 0x1001 = 0x8C28. The data must fit in one byte, since
// higher bits would be ORed into the address half; callers split 16-bit values first.
HwTriple Sensor(uint16_t reg, uint16_t data) {
  return {kTargetFpga, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data)};
}
HwTriple Fpga(uint16_t reg, uint16_t value) {
  return {kTargetFpga, reg, value};
}

constexpr A5Board kFirst = A5Board::kFirst;
constexpr A5Board kRev4 = A5Board::kRev4;

TEST(FamilyA12Arithmetic, LineLengthByLevelLinkModeDepthAndWindow) {
  struct Case {
    const char* what;
    A5Board board;
    uint8_t mode;
    bool usb3, deep, low_noise;
    uint16_t level;
    uint32_t width;
    uint32_t length;
  };
  // Narrow windows stop at a floor that depends on depth and low noise: 640, 1180, 2820 or 5630
  // here. On the first revision level 7 gives the level-2 value, 1832. On the fourth, level 9
  // scales by 10 / 10 and keeps 28832, level 4 gives 28832 x 10 / 5 = 57664, and level 0 would
  // give 288320, so it saturates at 0xFFFE.
  const Case cases[] = {
      {"USB 3 level 2, 8 bits, the full width", kFirst, 0, true, false, false, 2, 9568, 1832},
      {"a 1024-wide window: 224 raised to 640", kFirst, 0, true, false, false, 2, 1024, 640},
      {"deep", kFirst, 0, true, true, false, 2, 9568, 3632},
      {"deep, low noise", kFirst, 0, true, true, true, 2, 9568, 5832},
      {"8 bits, low noise: the floor 1180", kFirst, 0, true, false, true, 2, 1024, 1180},
      {"deep, low noise, narrow: the floor 5630", kFirst, 0, true, true, true, 2, 1024, 5630},
      {"deep, narrow: the floor 2820", kFirst, 0, true, true, false, 2, 1024, 2820},
      {"USB 3 level 0 deep low noise", kFirst, 0, true, true, true, 0, 9568, 12032},
      {"USB 2 level 0 deep: low noise takes the same", kFirst, 0, false, true, true, 0, 9568, 59032},
      {"levels above 2 as 2", kFirst, 0, true, false, false, 7, 9568, 1832},
      {"mode 1 USB 3 level 1 deep", kFirst, 1, true, true, false, 1, 4784, 3400},
      {"mode 2 USB 2 level 2 8 bits", kFirst, 2, false, false, false, 2, 3184, 2952},
      {"Rev4 USB 2 deep level 9: the level-2 value", kRev4, 0, false, true, false, 9, 9568, 28832},
      {"Rev4 USB 2 deep level 4: twice it", kRev4, 0, false, true, false, 4, 9568, 57664},
      {"Rev4 USB 2 deep level 0 saturates", kRev4, 0, false, true, false, 0, 9568, 0xFFFE},
      {"Rev4 USB 2 mode 1 deep level 0 saturates", kRev4, 1, false, true, false, 0, 4784, 0xFFFE},
      {"Rev4 USB 3 8 bits level 9", kRev4, 0, true, false, false, 9, 9568, 1832},
      {"Rev4 USB 3 mode 2 deep level 0", kRev4, 2, true, true, false, 0, 3184, 11000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(A12LineLength(c.board, c.mode, c.usb3, c.deep, c.low_noise, c.level, c.width), c.length);
  }
}

TEST(FamilyA12Arithmetic, ExposureLinesFrameLengthShutterAndLongCount) {
  struct Case {
    const char* what;
    A5Board board;
    uint32_t time_us, line, height;
    uint8_t mode;
    bool low_noise;
    // Expected lines are time_us x 72 / line, rounded down, with a minimum of 2 where lines are
    // paired and 1 where they are single.
    uint32_t lines, frame, shutter;
  };
  // The shortest frame V0 is height + 60, so 6380 rows give 6440. Mode 0 without low noise and
  // mode 2 pair lines: 10 ms at 1832 is 720000 / 1832 = 393 lines, and the shutter is (6440 - 393)
  // / 2 = 3023. Mode 1 and low noise count singly, giving 6440 - 393 = 6047. A longer exposure
  // stretches the frame to lines + 2 when paired, or lines + 1 when single, which leaves the
  // shutter at 1.
  const Case cases[] = {
      {"1 s at L 1832: the frame follows the lines", kFirst, 1000000, 1832, 6380, 0, false, 39301, 39303, 1},
      {"10 ms: paired lines", kFirst, 10000, 1832, 6380, 0, false, 393, 6440, 3023},
      {"10 ms with low noise: single lines", kFirst, 10000, 1832, 6380, 0, true, 393, 6440, 6047},
      {"mode 1 counts single lines", kFirst, 10000, 1180, 3190, 1, false, 610, 3250, 2640},
      {"mode 2 counts pairs", kFirst, 10000, 600, 2124, 2, false, 1200, 2184, 492},
      {"0 us: two lines in pairs", kFirst, 0, 1832, 6380, 0, false, 2, 6440, 3219},
      {"0 us: one line single", kFirst, 0, 1832, 6380, 1, false, 1, 6440, 6439},
      {"line length 0 counts no lines", kFirst, 1000, 0, 6380, 0, false, 2, 6440, 3219},
      {"V0 - 2 lines lengthen the frame", kFirst, 6438, 72, 6380, 0, false, 6438, 6440, 1},
      {"V0 - 3 lines keep it", kFirst, 6437, 72, 6380, 0, false, 6437, 6440, 1},
      {"V0 - 1 single lines lengthen it", kFirst, 6439, 72, 6380, 1, false, 6439, 6440, 1},
      {"a count past 32 bits counts none", kFirst, 0xFFFFFFFF, 1, 6380, 0, false, 2, 6440, 3219},
      {"the frame stops at 0xFFFFFFFD", kFirst, 0xFFFFFFFF, 72, 6380, 0, false, 0xFFFFFFFF, 0xFFFFFFFD, 1},
      {"Rev4 the same law", kRev4, 10000, 1832, 6380, 0, false, 393, 6440, 3023},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The register map depends on the board revision, so family A5's mono rows stand in for both
    // A12 boards.
    const A5Map& map = A5MapOf(c.board == kRev4 ? kCTecA5MonoRev4 : kCTecA5Mono);
    const A12Exposure e = A12ExposureOf(map, c.time_us, c.line, c.height, c.mode, c.low_noise);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.shutter);
    const int64_t p = int64_t(uint64_t(c.line) * c.frame) - 21600000;
    EXPECT_EQ(e.long_count, p);
    // The cast keeps the two's complement pattern, so a negative count is sent with its sign bits:
    // -9801920 goes out as the words 0xFFFF, 0xFF6A, 0x6F40.
    const uint64_t bits = uint64_t(p);
    // Comparing the whole vector fixes the order as well as the values: shutter low byte then
    // high, frame high word then low, count from the top word down. The shutter has 15 bits, hence
    // the 0x7F mask on its high byte.
    EXPECT_EQ(e.list.triples(),
              (std::vector<HwTriple>{Sensor(0x0016, c.shutter & 0xFF), Sensor(0x0017, (c.shutter >> 8) & 0x7F),
                                     Fpga(map.frame_high, uint16_t(c.frame >> 16)),
                                     Fpga(map.frame_low, uint16_t(c.frame)),
                                     Fpga(map.long_count[0], uint16_t(bits >> 32)),
                                     Fpga(map.long_count[1], uint16_t(bits >> 16)),
                                     Fpga(map.long_count[2], uint16_t(bits))}));
  }
  // The first revision's registers: 0x4000/0x5000 and 0x4400-0x4600.
  const A12Exposure first = A12ExposureOf(A5MapOf(kCTecA5Mono), 1000000, 1832, 6380, 0, false);
  // The loop above takes its register numbers from the same map as the code under test, so a wrong
  // map entry would pass there; these literals pin the numbers themselves. 39303 fits 16 bits, so
  // the low word holds the whole frame length.
  EXPECT_EQ(first.list.triples()[3], Fpga(0x5000, uint16_t(39303)));
  EXPECT_EQ(first.list.triples()[6].reg, 0x4600);
}

TEST(FamilyA12Arithmetic, GainCodesAndBands) {
  struct Case {
    uint16_t gain;
    uint16_t v;
    uint8_t a, b;
  };
  // The quotient is truncated before the subtraction: 409500 / 199 is 2057, giving 2038, and
  // 409500 / 794 is 515, giving 3580. The pairs 199/200 and 793/794 sit on either side of the band
  // changes. Gain 0 must yield code 0 in the lowest band rather than divide by zero.
  for (const Case& c : {Case{100, 0, 0, 0}, Case{199, 2038, 0, 0}, Case{200, 2048, 0, 0x02},
                        Case{793, 3579, 0, 0x02}, Case{794, 3580, 0x10, 0x04}, Case{15000, 4068, 0x10, 0x04},
                        Case{0, 0, 0, 0}}) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(A12GainList(c.gain).triples(),
              (std::vector<HwTriple>{Sensor(0x002E, c.v & 0xFF), Sensor(0x002F, c.v >> 8),
                                     Sensor(0x0030, c.v & 0xFF), Sensor(0x0031, c.v >> 8), Sensor(0x002D, c.a),
                                     Sensor(0x004D, c.b)}));
  }
}

TEST(FamilyA12Arithmetic, BlackLevel) {
  // At 8 bits level 1 becomes 1 x 256 + 0x80 = 0x0180, and the same value goes into both register
  // pairs, low byte first.
  EXPECT_EQ(A12BlackLevelList(1, false).triples(),
            (std::vector<HwTriple>{Sensor(0x0040, 0x80), Sensor(0x0041, 0x01), Sensor(0x0042, 0x80),
                                   Sensor(0x0043, 0x01)}));
  // A deep level passes through unscaled.
  EXPECT_EQ(A12BlackLevelList(0x0123, true).triples(),
            (std::vector<HwTriple>{Sensor(0x0040, 0x23), Sensor(0x0041, 0x01), Sensor(0x0042, 0x23),
                                   Sensor(0x0043, 0x01)}));
}

TEST(FamilyA12Arithmetic, RegionRule) {
  struct Case {
    const char* what;
    uint32_t width, height;
    RoiRect in, out;
  };
  // Rectangles are left, top, right, bottom. Left and top round down and right and bottom round
  // up, so 17..300 becomes 16..304. The minimum size applies as well: height 10 becomes 32. At the
  // right edge 9500 rounds to 9488, only 80 wide, so the left side moves on to 9568 - 96 = 9472.
  const Case cases[] = {
      {"100 x 10 at the origin", 9568, 6380, {0, 0, 100, 10}, {0, 0, 112, 32}},
      {"narrow at the right edge grows to the left", 9568, 6380, {9500, 100, 9568, 200}, {9472, 100, 9568, 200}},
      {"all zero: the mode's frame", 4784, 3190, {0, 0, 0, 0}, {0, 0, 4784, 3190}},
      {"the grid", 3184, 2124, {17, 5, 300, 203}, {16, 4, 304, 204}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(A12AlignRoi(c.in, c.width, c.height), c.out);
  }
}

TEST(FamilyA12Arithmetic, WindowRowsByMode) {
  const A5Map& first = A5MapOf(kCTecA5Mono);
  // In the full mode the sensor crops horizontally: 1064 is the width + 40, 125 is y + 25 and 522
  // is the height + 10. The FPGA takes the width in fours, 1024 / 4 = 256, and its start stays at
  // 6 although x is 4096.
  EXPECT_EQ(A12WindowList(first, 0, false, 1024, 512, 4096, 100).triples(),
            (std::vector<HwTriple>{Sensor(0x00A5, 1), Sensor(0x0187, 4), Sensor(0x00A6, 0), Sensor(0x00A7, 1),
                                   Sensor(0x018C, 1064 & 0xFF), Sensor(0x018D, 1064 >> 8), Sensor(0x0006, 125),
                                   Sensor(0x0007, 0), Sensor(0x0008, 522 & 0xFF), Sensor(0x0009, 522 >> 8),
                                   Fpga(0xA200, 256), Fpga(0xA400, 512), Fpga(0xA600, 6), Fpga(0xA800, 0x2F)}));
  // Low noise changes the last FPGA row, from 0x2F to 0x2D.
  EXPECT_EQ(A12WindowList(first, 0, true, 1024, 512, 0, 0).triples().back(), Fpga(0xA800, 0x2D));
  struct Case {
    uint8_t mode;
    uint16_t top, start, code;
  };
  const A5Map& rev4 = A5MapOf(kCTecA5MonoRev4);
  // Binned modes leave out the horizontal crop rows, so x reaches the FPGA start instead: (64 +
  // 12) / 4 = 19 in mode 1 and (64 + 8) / 4 = 18 in mode 2. The top row is scaled back to unbinned
  // lines, 2 x 10 + 25 = 45 and 3 x 10 + 27 = 57.
  for (const Case& c : {Case{1, 2 * 10 + 25, (64 + 12) / 4, 0x1D}, Case{2, 3 * 10 + 27, (64 + 8) / 4, 0x19}}) {
    SCOPED_TRACE(int(c.mode));
    EXPECT_EQ(A12WindowList(rev4, c.mode, false, 512, 256, 64, 10).triples(),
              (std::vector<HwTriple>{Sensor(0x00A5, 0), Sensor(0x0187, 0), Sensor(0x0006, c.top), Sensor(0x0007, 0),
                                     Sensor(0x0008, 266 & 0xFF), Sensor(0x0009, 266 >> 8), Fpga(0x0800, 128),
                                     Fpga(0x0900, 256), Fpga(0x0A00, c.start), Fpga(0x0B00, c.code)}));
  }
}

TEST(FamilyA12Arithmetic, SensorTablesByModeDepthAndLowNoise) {
  struct Case {
    uint8_t mode;
    bool deep, low_noise;
    size_t rows;
    uint8_t second;  // sensor 0x0001
  };
  // In the full mode sensor 0x0001 carries bit 7 for 8 bits and bit 0 for low noise. Each binned
  // mode has a single table, whatever the depth and low noise.
  for (const Case& c : {Case{0, true, false, 158, 0x00}, Case{0, true, true, 158, 0x01},
                        Case{0, false, false, 158, 0x80}, Case{0, false, true, 158, 0x81},
                        Case{1, true, false, 163, 0x85}, Case{2, false, true, 163, 0x89}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " deep " << c.deep << " low noise "
                                      << c.low_noise);
    const std::vector<HwTriple> t = A12TableList(A12TableOf(c.mode, c.deep, c.low_noise)).triples();
    // An assertion rather than an expectation, so that a table of the wrong size ends the test
    // before the indexing below.
    ASSERT_EQ(t.size(), c.rows);
    EXPECT_EQ(t[0], Sensor(0x0000, 0x04));
    EXPECT_EQ(t[1], Sensor(0x0001, c.second));
    EXPECT_EQ(t[2], Sensor(0x0002, 0x10));
    // The window list writes sensor 0x0006 too, so whichever list is sent later decides the value.
    EXPECT_EQ(t[4], Sensor(0x0006, c.mode == 2 ? 0x27 : 0x1D));
    EXPECT_EQ(t.back(), Sensor(0x0A96, 0x01));
  }
  // The full tables' sample-path rows.
  const std::vector<HwTriple> deep = A12TableList(A12Table::kFullDeep).triples();
  const std::vector<HwTriple> eight = A12TableList(A12Table::kFull8).triples();
  // Undoes the Sensor() packing to find a register's first row. 0xFFFF means the register is
  // absent, which no data byte can equal.
  const auto data = [](const std::vector<HwTriple>& t, uint16_t reg) {
    for (const HwTriple& r : t)
      if (r.reg == 0x1000 + (reg >> 8) && (r.value >> 8) == (reg & 0xFF)) return r.value & 0xFF;
    return 0xFFFF;
  };
  EXPECT_EQ(data(deep, 0x00CC), 0x8A);
  EXPECT_EQ(data(eight, 0x00CE), 0x7E);
  EXPECT_EQ(data(deep, 0x068A), 0x22);
  EXPECT_EQ(data(eight, 0x00D7), 0x88);
  EXPECT_EQ(data(eight, 0x0513), 0xFF);
  EXPECT_EQ(data(deep, 0x0514), 0x70);
  // No table writes the conversion gain.
  EXPECT_EQ(data(deep, 0x067F), 0xFFFF);
}

TEST(FamilyA12Arithmetic, FourthRevisionFrameMemory) {
  // A slot is the frame's bytes plus 4096: 9568 x 6380 x 2 + 4096 = 122091776 deep, and 61043840 +
  // 4096 at 8 bits. The smaller slot raises the ring depth from 3 to 7.
  EXPECT_EQ(A5FrameBufferingOf(9568, 6380, true, false).ring.slot_bytes, 122091776u);
  EXPECT_EQ(A5FrameBufferingOf(9568, 6380, true, false).ring.depth, 3u);
  EXPECT_EQ(A5FrameBufferingOf(9568, 6380, false, false).ring.slot_bytes, 61047936u);
  EXPECT_EQ(A5FrameBufferingOf(9568, 6380, false, false).ring.depth, 7u);
}

}  // namespace
}  // namespace ostrel::models::cooled_a
