// Family A9's arithmetic as tables of cases with a board column: exposure to lines, frame
// length and shutter by resolution, with the zero line length; gain codes in integer and
// double arithmetic; conversion-gain and black-level rows; line lengths by board, link,
// resolution, depth and speed; the region rules; the window rows; the readout tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "models/common/family_a9.h"

namespace ostrel::models::cooled_a {
namespace {

HwTriple Sensor(uint16_t reg, uint16_t data) {
  return {kTargetFpga, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data)};
}
HwTriple Fpga(uint16_t reg, uint16_t value) {
  return {kTargetFpga, reg, value};
}

TEST(FamilyA9Arithmetic, ExposureLinesFrameAndShutter) {
  struct Case {
    const char* what;
    A9Board board;
    uint32_t time_us, line, height;
    uint8_t index;
    uint32_t lines, frame, shutter;
  };
  // c = (t x 36 + L / 2) / L; F = H + 34 (2H + 40 at index 2); V = F, S = F - c below F - 2.
  const Case cases[] = {
      {"c = 3987 keeps 3990", A9Board::kFirst, 110750, 1000, 3956, 0, 3987, 3990, 3},
      {"c = 3988 lengthens to c + 2", A9Board::kFirst, 110778, 1000, 3956, 0, 3988, 3990, 2},
      {"c = 3989", A9Board::kRev4, 110806, 1000, 3956, 0, 3989, 3991, 2},
      {"0 us still counts two lines", A9Board::kFirst, 0, 1000, 3956, 0, 2, 3990, 3988},
      {"line length 0: two lines", A9Board::kRev4, 10000, 0, 3954, 0, 2, 3988, 3986},
      {"index 2: 2H + 40", A9Board::kFirst, 1000, 564, 1978, 2, 64, 3996, 3932},
      {"10 s", A9Board::kRev4, 10000000, 600, 3954, 1, 600000, 600002, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const A9Exposure e = A9ExposureOf(c.board, c.time_us, c.line, c.height, c.index);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.shutter);
    const bool rev4 = c.board == A9Board::kRev4;
    EXPECT_EQ(e.list.triples(),
              (std::vector<HwTriple>{Sensor(0x0207, c.shutter & 0xFF), Sensor(0x0208, (c.shutter >> 8) & 0x0F),
                                     Fpga(rev4 ? 0x0500 : 0x4000, uint16_t(c.frame >> 16)),
                                     Fpga(rev4 ? 0x0600 : 0x5000, uint16_t(c.frame))}));
  }
}

TEST(FamilyA9Arithmetic, GainConversionGainAndBlackLevel) {
  struct Gain {
    A9Board board;
    uint16_t gain, code;
  };
  // 333 %: 2866 in integers, 2865 in double precision; 0 % counts as 100 %.
  for (const Gain& c : {Gain{A9Board::kFirst, 333, 2866}, Gain{A9Board::kRev4, 333, 2865},
                        Gain{A9Board::kFirst, 100, 0}, Gain{A9Board::kRev4, 200, 2047}, Gain{A9Board::kFirst, 200, 2048},
                        Gain{A9Board::kFirst, 0, 0}, Gain{A9Board::kRev4, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << int(c.board) << " " << c.gain);
    EXPECT_EQ(A9GainCode(c.board, c.gain), c.code);
    EXPECT_EQ(A9GainList(c.board, c.gain).triples(),
              (std::vector<HwTriple>{Sensor(0x0275, c.code & 0xFF), Sensor(0x0276, c.code >> 8),
                                     Sensor(0x0277, c.code & 0xFF), Sensor(0x0278, c.code >> 8)}));
  }
  EXPECT_EQ(A9ConversionGainList(true).triples(),
            (std::vector<HwTriple>{Sensor(0x03DE, 0xDA), Sensor(0x03DF, 0x00), Sensor(0x0500, 0x4D),
                                   Sensor(0x0502, 0xAD), Sensor(0x050A, 0x86), Sensor(0x050B, 0x10),
                                   Sensor(0x050C, 0x0E), Sensor(0x050D, 0x11)}));
  EXPECT_EQ(A9ConversionGainList(false).triples(),
            (std::vector<HwTriple>{Sensor(0x03DE, 0x84), Sensor(0x03DF, 0x01), Sensor(0x0500, 0), Sensor(0x0502, 0),
                                   Sensor(0x050A, 0), Sensor(0x050B, 0), Sensor(0x050C, 0), Sensor(0x050D, 0)}));
  struct Level {
    uint16_t level;
    bool deep;
    uint8_t low, high;
  };
  for (const Level& c : {Level{5, false, 0x58, 0x00}, Level{0, false, 0x08, 0}, Level{0x3FF, true, 0xFF, 0x03},
                         Level{200, false, 0x88, 0x04}}) {
    SCOPED_TRACE(c.level);
    EXPECT_EQ(A9BlackLevelList(c.level, c.deep).triples(),
              (std::vector<HwTriple>{Sensor(0x024A, c.low), Sensor(0x024B, c.high)}));
  }
}

TEST(FamilyA9Arithmetic, LineLengthByBoardLinkResolutionDepthAndSpeed) {
  struct Case {
    A9Board board;
    bool usb3;
    uint8_t index;
    bool deep;
    uint16_t level;
    uint32_t length;
  };
  const Case cases[] = {
      {A9Board::kFirst, true, 0, false, 0, 1000}, {A9Board::kRev4, true, 0, false, 0, 1060},
      {A9Board::kFirst, true, 1, false, 3, 500},  {A9Board::kRev4, true, 1, false, 9, 530},
      {A9Board::kFirst, true, 2, false, 1, 644},  {A9Board::kRev4, true, 3, false, 2, 534},
      {A9Board::kFirst, true, 4, true, 0, 1524},  {A9Board::kRev4, true, 4, false, 1, 636},
      {A9Board::kFirst, false, 0, false, 0, 16000}, {A9Board::kRev4, false, 3, true, 2, 4424},
      {A9Board::kFirst, false, 4, false, 7, 584},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.board) << " usb3 " << c.usb3 << " index " << int(c.index) << " deep "
                                      << c.deep << " level " << c.level);
    EXPECT_EQ(A9LineLength(c.board, c.usb3, c.index, c.deep, c.level), c.length);
  }
}

TEST(FamilyA9Arithmetic, RegionRules) {
  struct Case {
    const char* what;
    A9Board board;
    RoiRect in, out;
  };
  const Case cases[] = {
      {"first board: top 3, bottom 9 -> 2, 10", A9Board::kFirst, {0, 3, 40, 9}, {0, 2, 40, 34}},
      {"first board: 8-pixel grid", A9Board::kFirst, {9, 100, 50, 200}, {8, 100, 56, 200}},
      {"first board: all zero", A9Board::kFirst, {0, 0, 0, 0}, {0, 0, 5280, 3956}},
      {"fourth revision: 256 wide", A9Board::kRev4, {0, 0, 100, 10}, {0, 0, 256, 32}},
      {"fourth revision: grows left at the edge", A9Board::kRev4, {5200, 100, 5280, 200}, {5024, 100, 5280, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t h = c.board == A9Board::kRev4 ? 3954 : 3956;
    EXPECT_EQ(A9AlignRoi(c.board, c.in, 5280, h), c.out);
  }
}

TEST(FamilyA9Arithmetic, WindowRowsByResolution) {
  struct Case {
    A9Board board;
    uint8_t index;
    uint32_t w, h, x, y;
    uint16_t top, v, start, a;
  };
  // top k y + 51; v h (2h at index 2) on the first board, h + 4 / 2h + 4 / h + 2 on the
  // fourth revision; start (x + o) / 4.
  const Case cases[] = {
      {A9Board::kFirst, 0, 5280, 3956, 0, 0, 51, 3956, 18, 23},  {A9Board::kFirst, 1, 3952, 3952, 8, 2, 53, 3952, 185, 23},
      {A9Board::kFirst, 2, 2640, 1978, 16, 10, 71, 3956, 13, 11}, {A9Board::kFirst, 4, 584, 440, 0, 4, 87, 440, 2, 9},
      {A9Board::kRev4, 0, 5280, 3954, 0, 0, 51, 3958, 18, 23},    {A9Board::kRev4, 2, 2640, 1976, 0, 0, 51, 3956, 9, 11},
      {A9Board::kRev4, 3, 1760, 1316, 4, 8, 75, 1318, 8, 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.board) << " index " << int(c.index));
    const bool rev4 = c.board == A9Board::kRev4;
    EXPECT_EQ(A9WindowList(c.board, c.index, c.w, c.h, c.x, c.y).triples(),
              (std::vector<HwTriple>{Sensor(0x020E, c.top & 0xFF), Sensor(0x020F, (c.top >> 8) & 0x0F),
                                     Sensor(0x0210, c.v & 0xFF), Sensor(0x0211, (c.v >> 8) & 0x0F),
                                     Fpga(rev4 ? 0x0800 : 0xA200, uint16_t(c.w / 4)), Fpga(rev4 ? 0x0900 : 0xA400, uint16_t(c.h)),
                                     Fpga(rev4 ? 0x0A00 : 0xA600, c.start), Fpga(rev4 ? 0x0B00 : 0xA800, c.a)}));
  }
}

TEST(FamilyA9Arithmetic, ReadoutTables) {
  struct Case {
    A9Board board;
    uint8_t index;
    size_t rows;
    uint8_t first, cg_low;
  };
  for (const Case& c : {Case{A9Board::kFirst, 0, 55, 0x01, 0x84}, Case{A9Board::kFirst, 2, 55, 0x01, 0x84},
                        Case{A9Board::kFirst, 3, 51, 0x0B, 0x81}, Case{A9Board::kFirst, 4, 51, 0x0F, 0x81},
                        Case{A9Board::kRev4, 1, 56, 0x01, 0x84}, Case{A9Board::kRev4, 3, 54, 0x0B, 0x81},
                        Case{A9Board::kRev4, 4, 54, 0x0F, 0x81}}) {
    SCOPED_TRACE(::testing::Message() << int(c.board) << " index " << int(c.index));
    const std::vector<HwTriple> t = A9ModeList(c.board, c.index).triples();
    ASSERT_EQ(t.size(), c.rows);
    EXPECT_EQ(t[0], Sensor(0x0201, c.first));
    const bool rev4 = c.board == A9Board::kRev4;
    // The low conversion-gain rows, then the six closing rows (before the fourth
    // revision's own rows and readout register).
    const size_t end = rev4 ? t.size() - 1 - (c.index >= 3 ? 2 : 0) : t.size();
    EXPECT_EQ(t[end - 8], Sensor(0x03DE, c.cg_low));
    EXPECT_EQ(t[end - 7], Sensor(0x03DF, 0x01));
    EXPECT_EQ(t[end - 1], Sensor(0x050D, 0x00));
    if (rev4) {
      EXPECT_EQ(t.back(), Fpga(0x0400, c.index));
      if (c.index >= 3) {
        EXPECT_EQ(t[t.size() - 2], Sensor(0x0266, 0x00));
      }
    }
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_a
