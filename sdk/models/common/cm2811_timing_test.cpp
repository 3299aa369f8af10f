// CM2811 / CM2813 register arithmetic by tables of cases: exposure, gain and conversion
// gain, line packing, frame timing and window pairs, each without a camera.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "models/frame/gain_codes.h"
#include "models/common/cm2811_driver.h"

namespace ostrel::models::group2 {
namespace {

using Rows = std::vector<std::pair<uint16_t, uint16_t>>;

// Flattens a list to its (register, value) pairs in order, so a whole sequence compares with one
// EXPECT_EQ. The target check does not stop the test: a wrong target is reported and the pair is
// still added.
Rows Cm2811PairsOf(const HwList& list) {
  Rows rows;
  for (const HwTriple& t : list.triples()) {
    EXPECT_EQ(t.target, 0);  // host pairs
    rows.emplace_back(t.reg, t.value);
  }
  return rows;
}

// Checks the numbers behind the registers and then the full write sequence, order included. In the
// pair-of-lines cases the shutter is (frame - lines) / 2: (4400 - 1000) / 2 = 1700. When the
// exposure does not fit, the frame grows instead and the shutter drops to 1.
TEST(Cm2811Arithmetic, Exposure) {
  struct Case {
    const char* name;
    uint8_t mode;
    uint32_t time_us, line_length, min_frame, precise;
    uint16_t burst;
    uint32_t lines, frame, shutter;
    // Each pair is a 32-bit tick count, high word first: {18, 20352} is 18 x 65536 + 20352 =
    // 1,200,000, which is 1200 x 1000.
    std::pair<uint16_t, uint16_t> a, b;
    // A 48-bit tick count, top word first. In these cases it equals line length x (frame + burst x
    // 4400): burst 1 gives 1200 x 8800 = 10,560,000 and burst 3 gives 1200 x 17600 = 21,120,000.
    std::array<uint16_t, 3> t;
  };
  // The lines come from 72 ticks per microsecond: 16666 x 72 / 1200 = 999.96, rounded to 1000. In
  // mode 1 the shutter counts single lines, so 60000 lines need a frame of 60001, not 60002. A
  // line length of 0 still has to give usable counts: 2 lines, the minimum frame and zero ticks.
  const Case cases[] = {
      // Frame 4400 and 1000 lines of exposure: 1700 pairs of lines, A = L x 1000, B = L x 3400.
      {"mode 0, two-line shutter",
       0,
       16666,
       1200,
       4400,
       0,
       1,
       1000,
       4400,
       1700,
       {18, 20352},
       {62, 16768},
       {0, 161, 8704}},
      {"mode 0, burst 3",
       0,
       16666,
       1200,
       4400,
       0,
       3,
       1000,
       4400,
       1700,
       {18, 20352},
       {62, 16768},
       {0, 322, 17408}},
      {"mode 1, longer than the frame",
       1,
       1000000,
       1200,
       4400,
       0,
       1,
       60000,
       60001,
       1,
       {1098, 41472},
       {0, 1200},
       {0, 1179, 14256}},
      // 720,000,000 / (1200 x 140) = 4285, raised to the minimum 4400.
      {"mode 2, precise 140",
       2,
       16666,
       1200,
       4400,
       140,
       1,
       1000,
       4400,
       1700,
       {18, 20352},
       {62, 16768},
       {0, 161, 8704}},
      {"line length 0", 0, 10000, 0, 4400, 140, 1, 2, 4400, 2199, {0, 0}, {0, 0}, {0, 0, 0}},
      // L x (frame - 2 x shutter) = 1200 x 3,600,000 passes 32 bits: saturated, never wrapped.
      {"60 s saturates the readout ticks",
       0,
       60000000,
       1200,
       4400,
       140,
       1,
       3600000,
       3600002,
       1,
       {0xFFFF, 0xFFFF},
       {0, 2400},
       {1, 462, 37472}},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, since the checks below are the same for each row.
    SCOPED_TRACE(c.name);
    const Cm2811Exposure e =
        Cm2811ExposureOf(c.mode, c.time_us, {c.line_length, c.min_frame, c.precise, c.burst});
    EXPECT_EQ(e.lines, c.lines);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.shutter, c.shutter);
    // The shutter goes out as a low byte and seven high bits: 1700 is 0x6A4, so the first two
    // values are 0x18A4 and 0x1906. The three-word total is not written in address order: 0xEC24,
    // 0xEC29, then 0xEC25.
    EXPECT_EQ(Cm2811PairsOf(e.list), (Rows{{0x1000, 0x1800 | (c.shutter & 0xFF)},
                                           {0x1000, 0x1900 | ((c.shutter >> 8) & 0x7F)},
                                           {0x4000, c.frame >> 16},
                                           {0x5000, c.frame & 0xFFFF},
                                           {0xEC05, c.a.first},
                                           {0xEC06, c.a.second},
                                           {0xEC42, c.b.first},
                                           {0xEC43, c.b.second},
                                           {0xEC24, c.t[0]},
                                           {0xEC29, c.t[1]},
                                           {0xEC25, c.t[2]}}));
  }
}

// Covers the gain code, the two range words that follow it, and the conversion gain word on its
// own. The expected codes match 4096 x (1 - 100 / gain), rounded: 1000 gives 3686.4, so 3686, and
// 199 gives 2037.7, so 2038.
TEST(Cm2811Arithmetic, GainAndConversionGain) {
  struct Case {
    uint16_t gain;
    uint8_t cg;
    uint16_t code, s, r;
  };
  // The 199 and 200 cases sit on either side of a range change: code 2038 keeps 0x4F00, code 2048
  // selects 0x4F02. At 1000 the first word also gains 0x10, while its lowest bit carries the
  // conversion gain.
  for (const Case& c : {Case{100, 0, 0, 0x2F00, 0x4F00}, Case{1000, 0, 3686, 0x2F10, 0x4F04},
                        Case{1000, 1, 3686, 0x2F11, 0x4F04}, Case{200, 1, 2048, 0x2F01, 0x4F02},
                        Case{199, 0, 2038, 0x2F00, 0x4F00}, Case{0, 0, 0, 0x2F00, 0x4F00}}) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(GainCodeOf(kInverse12BitGain, c.gain), c.code);
    // The 12-bit code is split into a low byte and a high nibble, and both halves are sent twice.
    // For 3686 (0xE66) the values are 0x3066, 0x310E, 0x3266 and 0x330E.
    const uint16_t lo = c.code & 0xFF, hi = (c.code >> 8) & 0xF;
    EXPECT_EQ(Cm2811PairsOf(Cm2811GainList(c.gain, c.cg)), (Rows{{0x1000, 0x3000 | lo},
                                                                 {0x1000, 0x3100 | hi},
                                                                 {0x1000, 0x3200 | lo},
                                                                 {0x1000, 0x3300 | hi},
                                                                 {0x1000, c.s},
                                                                 {0x1000, c.r}}));
  }
  // Conversion gain by gain code; a gain of 0 (no pipeline yet) is taken as 100 %.
  struct Word {
    uint32_t gain;
    uint8_t on;
    uint16_t word;
  };
  // The word mixes a gain range bit (0x10) with the conversion gain bit (0x01), so it must agree
  // with the fifth pair of the gain list: 1000 with conversion gain on is 0x2F11 in both.
  for (const Word& w : {Word{1000, 1, 0x2F11}, Word{1000, 0, 0x2F10}, Word{100, 1, 0x2F01},
                        Word{0, 1, 0x2F01}, Word{0, 0, 0x2F00}}) {
    SCOPED_TRACE(w.gain);
    EXPECT_EQ(ConversionGainWord(w.gain, w.on), w.word);
  }
}

// A line is cut into 1024-byte blocks, with the rest counted in units of 16 bytes; deep pixels
// take two bytes. The first value holds the rest in its high byte and the whole blocks in its low
// byte. The other two hold started blocks x height, low word first.
TEST(Cm2811Arithmetic, LinePacking) {
  struct Case {
    uint32_t width, height;
    bool deep;
    Rows rows;
  };
  // Worked deep case: 6224 x 2 = 12448 bytes = 12 blocks and 160 bytes, so 0x0A0C, and 13 x 4168 =
  // 54184. The last case needs the high word: 128 x 65535 = 127 x 65536 + 65408.
  const Case cases[] = {
      {6224,
       4168,
       false,
       {{0x5A00, 0x0506}, {0x5C00, 29176}, {0x5E00, 0}}},  // rest 5, 6 blocks (7 started)
      {6224, 4168, true, {{0x5A00, 0x0A0C}, {0x5C00, 54184}, {0x5E00, 0}}},
      {2048,
       32,
       false,
       {{0x5A00, 0x0002}, {0x5C00, 64}, {0x5E00, 0}}},  // no rest: no started block
      {65535, 65535, true, {{0x5A00, 0x3F7F}, {0x5C00, 65408}, {0x5E00, 127}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.width << " deep " << c.deep);
    EXPECT_EQ(Cm2811PairsOf(LinePackingList(c.width, c.height, c.deep)), c.rows);
  }
}

// The minimum frame is the window height plus 56 lines. The line length is the full line scaled by
// 100 / percent: 1200 at 33 % gives 3636. At 7 %, 5904 would give about 84343, so the expected
// value is the ceiling 65534.
TEST(Cm2811Arithmetic, FrameTiming) {
  struct Case {
    uint8_t mode;
    uint32_t height;
    bool usb3, deep;
    uint8_t percent;
    uint32_t min_frame, full_line, line_length;
    uint16_t transfer;
  };
  for (const Case& c : {Case{0, 4168, true, false, 100, 4224, 1200, 1200, 500},
                        Case{0, 4168, true, true, 50, 4224, 2496, 4992, 2000},
                        Case{1, 2084, false, false, 100, 2140, 4712, 4712, 6000},
                        Case{2, 1386, true, false, 100, 1442, 454, 454, 500},
                        Case{2, 1386, false, true, 7, 1442, 5904, 65534, 24000},
                        Case{1, 32, true, true, 33, 88, 1200, 3636, 2000}}) {
    SCOPED_TRACE(::testing::Message() << "mode " << int(c.mode) << " " << int(c.percent));
    const Cm2811FrameTiming t = FrameTiming1Of({c.mode, c.height, c.usb3, c.deep, c.percent});
    EXPECT_EQ(t.min_frame, c.min_frame);
    EXPECT_EQ(t.full_line, c.full_line);
    EXPECT_EQ(t.line_length, c.line_length);
    EXPECT_EQ(t.transfer, c.transfer);
  }
}

// Row starts are scaled to sensor rows: y + 25 in mode 0, 2y + 25 in mode 1 and 3y + 27 in mode 2,
// so y = 300 in mode 2 gives 927 = 0x39F. The row count is the height plus 40: 4168 gives 4208 =
// 0x1070.
TEST(Cm2811Arithmetic, Window) {
  EXPECT_EQ(Cm2811PairsOf(Cm2811WindowList(0, 6224, 4168, 0, 0)), (Rows{{0x1000, 0x0819},
                                                                        {0x1000, 0x0900},
                                                                        {0x1000, 0x0A70},
                                                                        {0x1000, 0x0B10},
                                                                        {0xA200, 1556},
                                                                        {0xA400, 4168},
                                                                        {0xA600, 5},
                                                                        {0xA800, 43}}));
  EXPECT_EQ(Cm2811PairsOf(Cm2811WindowList(1, 3104, 2084, 16, 10)), (Rows{{0x1000, 0x082D},
                                                                          {0x1000, 0x0900},
                                                                          {0x1000, 0x0A4C},
                                                                          {0x1000, 0x0B08},
                                                                          {0xA200, 776},
                                                                          {0xA400, 2084},
                                                                          {0xA600, 6},
                                                                          {0xA800, 23}}));
  EXPECT_EQ(Cm2811PairsOf(Cm2811WindowList(2, 32, 32, 2032, 300)), (Rows{{0x1000, 0x089F},
                                                                         {0x1000, 0x0903},
                                                                         {0x1000, 0x0A48},
                                                                         {0x1000, 0x0B00},
                                                                         {0xA200, 8},
                                                                         {0xA400, 32},
                                                                         {0xA600, 509},
                                                                         {0xA800, 23}}));
}

TEST(Cm2811Arithmetic, Tables) {
  const auto start = Cm2811StartList();
  // ASSERT, because the lines below index the list and a shorter one would be read past its end.
  ASSERT_EQ(start.size(), 12u);
  EXPECT_EQ(start[1].reg, 0xFFFF);  // sleep 100 ms
  EXPECT_EQ(start[1].value, 100);
  EXPECT_EQ(start[11].value, 0x0701);
  struct Table {
    uint8_t mode;
    bool deep;
    size_t rows;
    HwTriple first, last;
  };
  // The first value tells the readouts apart: 0 and 1 for mode 0 deep and shallow, 2 for mode 1
  // and 3 for mode 2. Only size and end rows are compared, so a change in the middle of a table
  // goes unnoticed here.
  for (const Table& t : {Table{0, false, 49, {0, 0x2000, 0x0001}, {0, 0x100A, 0x3700}},
                         Table{0, true, 49, {0, 0x2000, 0x0000}, {0, 0x100A, 0x3701}},
                         Table{1, false, 126, {0, 0x2000, 0x0002}, {0, 0x100A, 0x7B00}},
                         Table{2, true, 126, {0, 0x2000, 0x0003}, {0, 0x100A, 0x7B00}}}) {
    SCOPED_TRACE(::testing::Message() << int(t.mode) << t.deep);
    const auto table = Cm2811ModeTable(t.mode, t.deep);
    ASSERT_EQ(table.size(), t.rows);
    EXPECT_EQ(table.front(), t.first);
    EXPECT_EQ(table.back(), t.last);
  }
  EXPECT_EQ(Cm2811CommonMode0().size(), 76u);
  EXPECT_EQ(Cm2811CommonMode0().front(), (HwTriple{0, 0x1000, 0x0E18}));
}

}  // namespace
}  // namespace ostrel::models::group2
