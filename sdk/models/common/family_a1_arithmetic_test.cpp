// Family A1's arithmetic as tables of cases, one class column: exposure to lines, frame
// length, shutter and exposure copy; gain codes; line lengths by speed; the region
// rule; the window rows; the line transfer layout and the frame memory; black level
// and line time.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "models/common/family_a1.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::cooled_a {
namespace {

// A sensor row through the FPGA window, as the lists carry it.
HwTriple Sensor(uint16_t reg, uint16_t data) {
  // The window address carries the register's high byte and the value carries its low byte above
  // the data: register 0x0234 with data 1 becomes address 0x1002, value 0x3401. Data must fit in
  // eight bits, or it would spill into the register part, so wider values are split over several
  // rows.
  return {kTargetFpga, uint16_t(0x1000 + (reg >> 8)), uint16_t((reg & 0xFF) << 8 | data)};
}
HwTriple Fpga(uint16_t reg, uint16_t value) {
  return {kTargetFpga, reg, value};
}

struct ExposureCase {
  const char* what;
  const A1Row* row;
  uint32_t time_us;
  // Counted in board clocks, 20 per microsecond on the first board and 70 on Rev4.
  int32_t line_length;
  uint32_t frame_rows;
  // Normally shs is vmax - lines, and it does not go below 12 in these cases. In the capped Rev4
  // case lines exceeds vmax, and shs stays at 12.
  uint32_t lines, vmax, shs;
  // (time_us - 5) * 20, held at 0 for short times and at 0xFFFFFFFF for long ones. It does not
  // depend on the line length.
  uint32_t copy;  // first board only
};

// Lines are the exposure in clocks divided by the line length, rounded down, and at least 1: 1000
// us * 20 / 360 gives 55. The frame length is the larger of rows plus margin and lines + 12. For
// the Rev4 window of 500 rows, 10000 * 70 / 880 gives 795 lines; 795 + 12 = 807 exceeds 500 + 76 =
// 576, so VMAX is 807 and the shutter 12.
const ExposureCase kExposure[] = {
    {"5 us is one line", &kCTecA1Mono, 5, 2000, 1100, 1, 1176, 1175, 0},
    {"below 5 us: one line, no negative copy", &kCTecA1Mono, 0, 2000, 1100, 1, 1176, 1175, 0},
    {"1 ms at speed 0 on USB 3", &kCTecA1Mono, 1000, 360, 1100, 55, 1176, 1121, 19900},
    {"one line short of the frame", &kCTecA1Mono, 116300, 2000, 1100, 1163, 1176, 13, 2325900},
    {"lines reaching VMAX - 12 lengthen the frame", &kCTecA1Mono, 116405, 2000, 1100, 1164, 1176,
     12, 2328000},
    {"300 s: the copy saturates", &kCTecA1Mono, 300000000, 2000, 1100, 3000000, 3000012, 12,
     0xFFFFFFFF},
    {"1000 s: the copy saturates", &kCTecA1Mono, 1000000000, 2000, 1100, 10000000, 10000012, 12,
     0xFFFFFFFF},
    {"line length 0 gives one line", &kCTecA1Mono, 1000, 0, 1100, 1, 1176, 1175, 19900},
    {"colour margin 73", &kCTecA1Color, 5, 2000, 1100, 1, 1173, 1172, 0},
    {"a 64-row window", &kCTecA1Color, 5, 2000, 64, 1, 137, 136, 0},
    {"Rev4 at 1/70 us", &kCTecA1MonoRev4, 1000, 880, 1100, 79, 1176, 1097, 0},
    {"Rev4 margin 76 in colour too", &kCTecA1ColorRev4, 5, 880, 1100, 1, 1176, 1175, 0},
    {"Rev4 lines reaching 0xFFFFF3 cap the frame", &kCTecA1MonoRev4, 120000000, 466, 1100, 18025750,
     0xFFFFF3, 12, 0},
    {"Rev4 line length 0 gives one line", &kCTecA1ColorRev4, 1000, 0, 1100, 1, 1176, 1175, 0},
    {"Rev4 window of 500 rows", &kCTecA1MonoRev4, 10000, 880, 500, 795, 807, 12, 0},
};

TEST(FamilyA1Arithmetic, ExposureLinesFrameLengthShutterAndCopy) {
  for (const ExposureCase& c : kExposure) {
    SCOPED_TRACE(std::string(c.row->frame.label) + ": " + c.what);
    const A1Exposure e = A1ExposureOf(*c.row, c.time_us, c.line_length, c.frame_rows);
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.vmax, c.vmax);
    EXPECT_EQ(e.shs, c.shs);
    const bool rev4 = c.row->board == A1Board::kRev4;
    // The comparison includes order: the three shutter bytes go low byte first between the writes
    // of 1 and 0 to 0x0234, and the frame length follows outside that pair.
    std::vector<HwTriple> want = {Sensor(0x0234, 1), Sensor(0x0440, c.shs & 0xFF),
                                  Sensor(0x0441, (c.shs >> 8) & 0xFF),
                                  Sensor(0x0442, (c.shs >> 16) & 0xFF), Sensor(0x0234, 0)};
    if (rev4) {
      want.push_back(Fpga(0x0500, uint16_t(c.vmax >> 16)));
      want.push_back(Fpga(0x0600, uint16_t(c.vmax)));
    } else {
      // Only this board's list ends with the exposure copy, high word first: 2325900 is 0x237D8C,
      // sent as 0x0023 and 0x7D8C.
      EXPECT_EQ(e.copy.value, c.copy);
      want.push_back(Fpga(0x4000, uint16_t(c.vmax >> 16)));
      want.push_back(Fpga(0x5000, uint16_t(c.vmax)));
      want.push_back(Fpga(0xEC05, uint16_t(c.copy >> 16)));
      want.push_back(Fpga(0xEC06, uint16_t(c.copy)));
    }
    EXPECT_EQ(e.list.triples(), want);
  }
}

// Gain is in percent and the code is 200 * log10(gain / 100): 200 gives 60, and 25000 works out at
// 479.6 and gives 479. Gains below 100, zero included, give code 0. The code needs nine bits, so
// 479 (0x1DF) is sent as 0xDF and then 1.
TEST(FamilyA1Arithmetic, GainCodesInTenthDecibelSteps) {
  struct Case {
    uint16_t gain;
    uint32_t code;
  };
  for (const Case& c :
       {Case{100, 0}, Case{1000, 200}, Case{200, 60}, Case{25000, 479}, Case{50, 0}, Case{0, 0}}) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(GainCodeOf(kTenthDbGain, c.gain), c.code);
    EXPECT_EQ(A1GainList(c.gain).triples(),
              (std::vector<HwTriple>{Sensor(0x0234, 1), Sensor(0x0714, c.code & 0xFF),
                                     Sensor(0x0715, (c.code >> 8) & 1), Sensor(0x0234, 0)}));
  }
}

TEST(FamilyA1Arithmetic, LineLengthBySpeedBoardAndDepth) {
  struct Case {
    const A1Row* row;
    uint16_t level;
    bool usb3, deep;
    int32_t length;
  };
  // On the first board's USB 2 records, deep samples double the line length (1800 to 3600), while
  // on USB 3 depth changes nothing (360 both ways). Levels past 2 give 2000 whatever the bus and
  // depth, as levels 7 and 3 show.
  const Case cases[] = {
      {&kCTecA1Mono, 0, true, false, 360},       {&kCTecA1Mono, 0, false, false, 1800},
      {&kCTecA1Mono, 0, false, true, 3600},      {&kCTecA1Mono, 0, true, true, 360},
      {&kCTecA1Mono, 1, true, false, 240},       {&kCTecA1Mono, 1, false, true, 2400},
      {&kCTecA1Mono, 2, true, false, 180},       {&kCTecA1Color, 2, true, false, 173},
      {&kCTecA1Color, 2, false, false, 900},     {&kCTecA1Mono, 7, false, true, 2000},
      {&kCTecA1MonoRev4, 0, true, false, 880},   {&kCTecA1MonoRev4, 0, false, true, 3096},
      {&kCTecA1MonoRev4, 1, true, false, 660},   {&kCTecA1ColorRev4, 1, false, false, 2160},
      {&kCTecA1MonoRev4, 2, true, true, 520},    {&kCTecA1ColorRev4, 2, true, false, 466},
      {&kCTecA1ColorRev4, 2, false, true, 1548}, {&kCTecA1MonoRev4, 3, true, false, 2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " level " << c.level << " usb3 "
                                      << c.usb3 << " deep " << c.deep);
    EXPECT_EQ(A1LineLength(*c.row, c.level, c.usb3, c.deep), c.length);
  }
  EXPECT_EQ(A1LineLengthRegister(kCTecA1Color), 0x8000);
  EXPECT_EQ(A1LineLengthRegister(kCTecA1ColorRev4), 0x0700);
}

TEST(FamilyA1Arithmetic, RegionRule) {
  struct Case {
    const char* what;
    const A1Row* row;
    RoiRect in, out;
  };
  // Edges move outward to the board's grid first, then a side shorter than 64 is grown. For 1580
  // to 1590 the grid gives 1576 to 1592; growing right would pass 1600, so the left edge moves to
  // 1528. Only four zeros select the whole frame, whose height of 1100 is kept although it is no
  // multiple of Rev4's 16.
  const Case cases[] = {
      {"all zero: the whole frame", &kCTecA1Mono, {0, 0, 0, 0}, {0, 0, 1600, 1100}},
      {"all zero on Rev4: the resolution entry",
       &kCTecA1MonoRev4,
       {0, 0, 0, 0},
       {0, 0, 1600, 1100}},
      {"left and right 0 with a height: a strip at the left",
       &kCTecA1Mono,
       {0, 100, 0, 300},
       {0, 100, 64, 300}},
      {"narrow at the left grows right", &kCTecA1Mono, {10, 0, 20, 100}, {8, 0, 72, 100}},
      {"narrow at the right grows left", &kCTecA1Color, {1580, 0, 1590, 100}, {1528, 0, 1592, 100}},
      {"low at the bottom grows up", &kCTecA1Mono, {0, 1090, 200, 1095}, {0, 1032, 200, 1096}},
      {"first board grid: 8 across, 4 down", &kCTecA1Mono, {13, 6, 203, 331}, {8, 4, 208, 332}},
      {"Rev4 grid: 16 everywhere", &kCTecA1ColorRev4, {13, 6, 203, 331}, {0, 0, 208, 336}},
      {"Rev4 small corner", &kCTecA1MonoRev4, {5, 3, 20, 30}, {0, 0, 64, 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.row->frame.label) + ": " + c.what);
    EXPECT_EQ(A1AlignRoi(*c.row, c.in, 1600, 1100), c.out);
  }
}

TEST(FamilyA1Arithmetic, WindowRowsOfBothBoards) {
  const std::vector<HwTriple> sensor = {
      Sensor(0x0304, 0x03), Sensor(0x0320, 0x40), Sensor(0x0321, 0x01),
      Sensor(0x0322, 0x20), Sensor(0x0323, 0x00), Sensor(0x0324, 0x10),
      Sensor(0x0325, 0x02), Sensor(0x0326, 0x08), Sensor(0x0327, 0x01)};
  // Both boards share the sensor rows, which split each value low byte first, and differ in the
  // FPGA rows after them. There the width is in units of four pixels, 512 / 4 = 128, while the
  // height is in rows.
  std::vector<HwTriple> first = sensor, rev4 = sensor;
  for (const HwTriple& t :
       {Fpga(0xA200, 128), Fpga(0xA400, 256), Fpga(0xA600, 2), Fpga(0xA800, 0x23)})
    first.push_back(t);
  for (const HwTriple& t :
       {Fpga(0x0800, 128), Fpga(0x0900, 256), Fpga(0x0A00, 2), Fpga(0x0B00, 0x22)})
    rev4.push_back(t);
  // 512 x 256 at (320, 32): width + 16 = 0x210, height + 8 = 0x108.
  EXPECT_EQ(A1WindowList(kCTecA1Mono, 512, 256, 320, 32).triples(), first);
  EXPECT_EQ(A1WindowList(kCTecA1ColorRev4, 512, 256, 320, 32).triples(), rev4);
}

TEST(FamilyA1Arithmetic, LineTransferLayoutOfTheFirstBoard) {
  struct Case {
    uint32_t w, h;
    bool deep;
    A1LinePacking out;
  };
  // A line is cut into 512-byte blocks; the word holds the full blocks in its low byte and the
  // rest, in 8-byte units, in its high byte. Deep 1600 pixels are 3200 bytes: 6 blocks and 128
  // bytes left, or 16 units, hence 0x1006. The second number is the height times the blocks per
  // line, counting a started one: 1100 * 7 = 7700.
  const Case cases[] = {
      {1600, 1100, false, {0x0803, 4400}},  // three blocks and a rest of 8 units
      {1600, 1100, true, {0x1006, 7700}},
      {1024, 64, false, {0x0002, 128}},  // no rest: no started block
      {64, 64, false, {0x0800, 64}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " deep " << c.deep);
    EXPECT_EQ(A1LinePackingOf(c.w, c.h, c.deep), c.out);
  }
}

TEST(FamilyA1Arithmetic, FrameMemoryAndTransferLength) {
  struct Case {
    uint32_t w, h;
    bool deep, realtime, gps;
    uint32_t slot;
    uint16_t depth;
    std::array<uint16_t, 3> transfer;
  };
  // A slot is the image bytes plus 4096. The transfer counts image and trailer in 1024-byte
  // blocks, with the rest in 16-byte units in the first word's high byte: 1760000 + 68 bytes are
  // 1718 blocks and 836 bytes, giving 52. The position block changes the transfer but not the
  // slot.
  const Case cases[] = {
      {1600, 1100, false, false, false, 1764096, 289, {52 << 8, 1718, 0}},
      // A position block makes the trailer 64 bytes longer: four more units.
      {1600, 1100, false, false, true, 1764096, 289, {56 << 8, 1718, 0}},
      {1600, 1100, true, false, false, 3524096, 144, {36 << 8, 3437, 0}},
      {1600, 1100, false, true, false, 1764096, 289, {52 << 8, 1718, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << " x " << c.h << " deep " << c.deep << " realtime "
                                      << c.realtime << " gps " << c.gps);
    const A1FrameMemory m = A1FrameMemoryOf(c.w, c.h, c.deep, c.realtime, c.gps);
    EXPECT_EQ(m.ring.slot_bytes, c.slot);
    EXPECT_EQ(m.ring.depth, c.depth);
    const uint32_t used = c.slot * c.depth;
    EXPECT_EQ(m.ring_rows.triples(),
              (std::vector<HwTriple>{
                  Fpga(0xB600, c.realtime ? 0 : c.depth), Fpga(0xB800, uint16_t(c.slot & 0xFFF8)),
                  Fpga(0xBA00, uint16_t(c.slot >> 16)), Fpga(0xBC00, uint16_t(used)),
                  Fpga(0xBE00, uint16_t(used >> 16))}));
    EXPECT_EQ(m.transfer, c.transfer);
  }
}

TEST(FamilyA1Arithmetic, BlackLevelAndLineTime) {
  struct Level {
    int32_t v;
    bool deep;
    uint16_t low, high;
  };
  // Eight-bit levels are multiplied by 16 and deep ones are sent unchanged. The high register
  // takes only the low four bits of its byte: 300 * 16 is 0x12C0, which gives 0xC0 and 0x2.
  for (const Level& c : {Level{10, false, 0xA0, 0x0}, Level{300, false, 0xC0, 0x2},
                         Level{0x123, true, 0x23, 0x1}, Level{0, false, 0, 0}}) {
    SCOPED_TRACE(::testing::Message() << c.v << " deep " << c.deep);
    EXPECT_EQ(A1BlackLevelList(c.v, c.deep).triples(),
              (std::vector<HwTriple>{Sensor(0x07C0, c.low), Sensor(0x07C1, c.high)}));
  }
  // Clocks at 70 MHz turned into nanoseconds, fraction dropped: 2000 / 70 us is 28571.4 ns.
  EXPECT_EQ(A1LineTimeNs(2000), 28571u);
  EXPECT_EQ(A1LineTimeNs(466), 6657u);
  EXPECT_EQ(A1LineTimeNs(0), 0u);
}

}  // namespace
}  // namespace ostrel::models::cooled_a
