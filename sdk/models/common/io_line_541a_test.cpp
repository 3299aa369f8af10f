// The I/O-line cameras on the 0x541A sensors (Ua16, Ua22, Ua26): their arithmetic against
// the cameras' numbers (exposure with the offset, the margin and the 24-bit cap, precise 0
// and line length 0, ticks that saturate; gain codes; line lengths by record, index and
// depth; frame length minima; Ua26's timing value; read-out mode lists, windows, still
// factors, start tables), then the driver on its simulated camera over every record: open
// on the identification register (a wrong one times out), start at every resolution and
// depth with frames, bandwidth and the precise frame rate, exposure and gain on the wire,
// region, depth, bin/skip, still switch, software and external triggering with counts,
// the sequencer, the thermometer, stop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "catalogue/model_catalogue.h"
#include "models/common/chip_230b_test_support.h"
#include "models/common/io_line_541a.h"
#include "models/common/uncooled_sim_test.h"

namespace ostrel::models::uncooled_a {
namespace {

using camsim::OpKind;
using testing::Pairs;
using testing::PairsOf;
using testing::Values;

// ---- Arithmetic -------------------------------------------------------------------------

// The words of an engine register pair in a list (the last write of each).
uint64_t Pair32(const HwList& l, uint16_t high, uint16_t low) {
  // Keeps scanning after a match, so a register written twice yields its last value, which is the
  // one the camera would be left with. A register that no row names counts as 0. That is how the
  // test reads the single word 0xEC26: it passes 0 as the high register and the upper half stays
  // 0.
  uint64_t h = 0, lo = 0;
  for (const HwTriple& t : l.triples()) {
    if (t.reg == high) h = t.value;
    if (t.reg == low) lo = t.value;
  }
  return h << 16 | lo;
}

TEST(IoLine541aArithmetic, ExposureCountsBackFromTheFrameThePreciseValueAsks) {
  // The columns after the inputs follow the comparisons in the loop below. The rows cover both
  // ends of each limit. A 3 us exposure keeps 1 us after its offset and is raised from 0 to 1
  // line. The longest time holds the frame at 0xFFFFFF while the start line stays at the margin of
  // 28. Where the precise rate asks for less than the minimum frame, as on Ua26 (2707 against
  // 4616), the minimum wins.
  const struct {
    const char* name;
    const Row541a* row;
    Exposure541aInputs in;
    uint32_t offset, lines, frame, start;
    uint64_t x, f, o, d;
  } cases[] = {
      {"Ua16 full, 10 ms at 30 fps", &kUa16, {10000, 534, 300, 2208, 2448, 2048, 0, false},
       3, 1390, 4634, 3244, 499850, 1666650, 150, 923442},
      {"3 us: t - 1 is the offset", &kUa16, {3, 534, 300, 2208, 2448, 2048, 0, false},
       2, 1, 4634, 4633, 50, 1666650, 100, 923442},
      {"2 us", &kUa16, {2, 534, 300, 2208, 2448, 2048, 0, false}, 1, 1, 4634, 4633, 50, 1666650, 50, 923442},
      {"trigger mode offset L x 4 / 74.25 + 2.53", &kUa16, {10000, 534, 300, 2208, 2448, 2048, 0, true},
       31, 1386, 4634, 3248, 498450, 1666650, 1550, 923442},
      {"longer than the frame: lines + 28", &kUa16, {1000000, 534, 300, 2208, 2448, 2048, 0, false},
       3, 139045, 139073, 28, 49999850, 1666650, 150, 923442},
      {"the frame length stops at 24 bits; ticks saturate", &kUa16,
       {0xFFFFFFFFu, 534, 300, 2208, 2448, 2048, 0, false}, 3, 597193486, 0xFFFFFF, 28, 0xFFFFFFFFu, 1666650, 150,
       923442},
      {"precise 0: the minimum frame, no period", &kUa16, {10000, 534, 0, 2208, 2448, 2048, 0, false},
       3, 1390, 2208, 818, 499850, 0, 150, 923442},
      {"line length 0 counts as one tick, as across the I/O family", &kUa16,
       {10000, 0, 300, 2208, 2448, 2048, 0, false}, 3, 742277, 2475000, 1732723, 499850, 1666650, 150, 1729},
      {"Ua16 binned in trigger mode: f 8, 1190 read-out lines", &kUa16,
       {10000, 600, 300, 1184, 1216, 1024, 1, true}, 67, 1229, 4125, 2896, 496650, 1666650, 3350, 480808},
      {"Ua26 full in trigger mode: f 2, c 2.46", &kUa26, {10000, 914, 300, 4616, 4496, 4496, 0, true},
       27, 810, 4616, 3806, 498650, 1666650, 1350, 2841093},
      {"Ua22 at index 2: 1620 read-out lines", &kUa22, {10000, 842, 300, 4216, 1024, 750, 2, false},
       3, 882, 4216, 3334, 499850, 1666650, 150, 918545},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ExposureResult r = Exposure541a(*c.row, c.in);
    EXPECT_EQ(r.offset, c.offset);
    EXPECT_EQ(r.lines, c.lines);
    EXPECT_EQ(r.frame_length, c.frame);
    EXPECT_EQ(r.shutter, c.start);
    // The length is asserted before the pairs are read because Pair32 answers 0 for an absent
    // register. With a row missing, a case that expects 0, such as the period at precise 0, would
    // pass without the row.
    ASSERT_EQ(r.list.triples().size(), 17u);
    EXPECT_EQ(Pair32(r.list, 0xEC05, 0xEC06), c.x);
    EXPECT_EQ(Pair32(r.list, 0xEC35, 0xEC36), c.f);
    EXPECT_EQ(Pair32(r.list, 0, 0xEC26), c.o);
    EXPECT_EQ(Pair32(r.list, 0xEC24, 0xEC25), c.d);
    EXPECT_EQ(Pair32(r.list, 0xEC30, 0xEC31), c.start);
    // The standalone offset function has to agree with the offset inside the full computation,
    // since the sequencer test below relies on it for its step times. In trigger mode at 534
    // clocks it is 534 x 4 / 74.25 + 2.53 = 31.3, taken as 31.
    EXPECT_EQ(ExposureOffset541a(*c.row, c.in.time_us, c.in.line_length, c.in.index, c.in.trigger), c.offset);
  }
  // The sensor rows inside the hold: S on page 4, V on page 2, low byte first.
  const Pairs rows = PairsOf(Exposure541a(kUa16, {10000, 534, 300, 2208, 2448, 2048, 0, false}).list);
  // Both values go between the hold words 0x3401 and 0x3400, so start line and frame length take
  // effect together. The shift binds tighter than the bitwise or: 3244 is 0x0CAC, giving 0x40AC
  // and 0x410C, and 4634 is 0x121A, giving 0xD41A and 0xD512. Both fit in 16 bits, so the third
  // byte is 0.
  EXPECT_EQ((Pairs(rows.begin(), rows.begin() + 8)),
            (Pairs{{0x1002, 0x3401}, {0x1004, 0x4000 | (3244 & 0xFF)}, {0x1004, 0x4100 | 3244 >> 8}, {0x1004, 0x4200},
                   {0x1002, 0xD400 | (4634 & 0xFF)}, {0x1002, 0xD500 | 4634 >> 8}, {0x1002, 0xD600},
                   {0x1002, 0x3400}}));
}

TEST(IoLine541aArithmetic, GainBandwidthAndFrameBounds) {
  // The code is 20 x log10(gain / 100) in tenths of a decibel, cut off rather than rounded. 100 %
  // gives 0, 200 % gives 60.2 and so 60, and 5000 % gives 339.8 and so 339. As 339 is 0x153, the
  // low register takes 0x53 and the high one 1.
  EXPECT_EQ(PairsOf(GainList541a(100)), (Pairs{{0x1002, 0x3401}, {0x1007, 0x1400}, {0x1007, 0x1500}, {0x1002, 0x3400}}));
  EXPECT_EQ(PairsOf(GainList541a(200)), (Pairs{{0x1002, 0x3401}, {0x1007, 0x1400 | 60}, {0x1007, 0x1500}, {0x1002, 0x3400}}));
  EXPECT_EQ(PairsOf(GainList541a(0)), PairsOf(GainList541a(100)));  // no logarithm of 0
  EXPECT_EQ(PairsOf(GainList541a(5000)), (Pairs{{0x1002, 0x3401}, {0x1007, 0x1400 | (339 & 0xFF)}, {0x1007, 0x1501},
                                                {0x1002, 0x3400}}));
  // On a USB 3 record the deep length is a figure of its own: Ua16 goes from 534 to 934 at index
  // 0, not to twice 534. The other records double theirs, so the deep rows 4864 and 18264 stand
  // for 8-bit lengths of 2432 and 9132.
  const struct {
    const Row541a* row;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t want;
  } bases[] = {{&kUa16, true, 0, false, 534},  {&kUa16, true, 0, true, 934},   {&kUa16, true, 1, false, 300},
               {&kUa16, true, 1, true, 438},   {&kUa16, false, 0, false, 5340}, {&kUa16, false, 1, true, 4864},
               {&kUa22, true, 2, true, 750},   {&kUa22, false, 0, true, 18264}, {&kUa26, true, 0, false, 914},
               {&kUa26, true, 2, true, 894},   {&kUa26, false, 1, false, 4982}};
  for (const auto& c : bases) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << (c.usb3 ? " USB 3" : " other") << " index "
                                      << int(c.index) << (c.deep ? " deep" : ""));
    EXPECT_EQ(BaseLine541a(*c.row, c.usb3, c.index, c.deep), c.want);
  }
  // Line length = base x 100 / p: even, 2 ... 0xFFFE.
  EXPECT_EQ(LineLengthFor(534, 100), 534u);
  // 5340 x 100 / 1 is 534000, far past the 16 bits the two line length registers hold. The limit
  // is 0xFFFE and not 0xFFFF because the result has to stay even.
  EXPECT_EQ(LineLengthFor(5340, 1), 0xFFFEu);
  EXPECT_EQ(LineLengthFor(534, 33), 1618u);
  EXPECT_EQ(LineLengthFor(534, 0), 53400u);  // 0 % counts as 1 %
  // Ua16 adds 160 lines to the height, Ua22 120 and Ua26 100. At index 2 the height counts twice,
  // so 750 lines on Ua22 need 750 x 2 + 120 = 1620. The Ua26 row with skipping and h 500 shows the
  // fixed minimum: the formula would give 1100, yet 2340 is expected whatever the height.
  const struct {
    const Row541a* row;
    uint8_t index;
    bool skipping;
    uint32_t h, want;
  } minima[] = {{&kUa16, 0, false, 2048, 2208}, {&kUa16, 1, false, 1024, 1184}, {&kUa16, 1, true, 1024, 1184},
                {&kUa16, 1, false, 500, 660},   {&kUa22, 1, true, 1500, 1620},  {&kUa22, 2, false, 750, 1620},
                {&kUa22, 0, false, 3000, 3120}, {&kUa26, 1, false, 2240, 2340}, {&kUa26, 2, false, 1120, 2340},
                {&kUa26, 2, true, 500, 2340},   {&kUa26, 1, false, 1000, 1100}};
  for (const auto& c : minima) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " index " << int(c.index) << " h " << c.h);
    EXPECT_EQ(MinFrame541a(*c.row, c.index, c.skipping, c.h), c.want);
  }
  // The line length inside the hold; Ua26 appends its timing value three times on page 8.
  EXPECT_EQ(PairsOf(BandwidthList541a(kUa16, 0x1234, 0)),
            (Pairs{{0x1002, 0x3401}, {0x1002, 0xD834}, {0x1002, 0xD912}, {0x1002, 0x3400}}));
  // The rows at index 0 sit on both sides of each edge: 521 clocks still give 0 and 522 jump to
  // 0x00CB, 2508 give 0x0D7C and 2509 jump to 0x0FFF. The reduced indices have other edges, so the
  // index must be the one the sensor is read out at: 529 clocks at index 2 already give 0x0240.
  const struct {
    uint32_t line;
    uint8_t index;
    uint32_t t;
  } timing[] = {{914, 0, 0x0318}, {2509, 0, 0x0FFF}, {2508, 0, 0x0D7C}, {521, 0, 0},      {522, 0, 0x00CB},
                {492, 1, 0},      {529, 2, 0x0240}, {3026, 1, 0x0FFF}, {0xFFFE, 2, 0x0FFF}};
  for (const auto& c : timing) {
    SCOPED_TRACE(c.line);
    const Pairs p = PairsOf(BandwidthList541a(kUa26, c.line, c.index));
    ASSERT_EQ(p.size(), 13u);
    // The first four rows belong to the line length, and three groups of three rows follow from
    // row 4. Each group writes 0x73 at its base register, then the low and the high byte of the
    // value at base + 2 and base + 3. For 914 clocks the value 0x0318 puts 0x18 at 0x4E and 0x03
    // at 0x4F.
    for (size_t i = 0; i < 3; ++i) {
      const uint32_t reg = (Values{0x4C, 0x74, 0x9C})[i];
      EXPECT_EQ(p[4 + 3 * i], (std::array<uint32_t, 2>{0x1008, reg << 8 | 0x73}));
      EXPECT_EQ(p[5 + 3 * i], (std::array<uint32_t, 2>{0x1008, (reg + 2) << 8 | (c.t & 0xFF)}));
      EXPECT_EQ(p[6 + 3 * i], (std::array<uint32_t, 2>{0x1008, (reg + 3) << 8 | c.t >> 8}));
    }
  }
  // The precise bounds of Ua16 at full resolution, 534 clocks: 629 in video mode.
  EXPECT_EQ(MaxPreciseOf(742500000, 2208, 534), 629u);
  // With the longest frame the quotient is far below 1 (about 0.08 here), but the lower bound
  // stays at 1. A precise value of 0 means no frame period at all, as the exposure case with
  // precise 0 shows.
  EXPECT_EQ(MinPreciseOf(742500000, 534, 16777214), 1u);
  EXPECT_EQ(MinPreciseOf(742500000, 10124 * 2, 16777214), 1u);
}

TEST(IoLine541aArithmetic, ReadoutModesWindowsAndStillFactors) {
  EXPECT_EQ(PairsOf(ReadoutModeList541a(kUa16, 0, true)).size(), 15u);
  EXPECT_EQ(PairsOf(ReadoutModeList541a(kUa22, 0, false)).size(), 16u);
  EXPECT_EQ(PairsOf(ReadoutModeList541a(kUa26, 2, false)).size(), 16u);
  // At index 0 the skipping flag changes nothing. At a reduced index it swaps the first row's
  // word, and on Ua22 at index 2 also the closing word 0x0E00, which is 4 when binning and 0 when
  // skipping.
  const struct {
    const Row541a* row;
    uint8_t index;
    bool skipping;
    uint32_t first, a0400, a0d00, a0e00;
  } modes[] = {{&kUa16, 0, false, 0x3C03, 0, 0, 0}, {&kUa16, 0, true, 0x3C03, 0, 0, 0},
               {&kUa16, 1, false, 0x3C13, 1, 0, 0}, {&kUa16, 1, true, 0x3C0B, 1, 0, 0},
               {&kUa22, 1, false, 0x3C10, 1, 0, 0}, {&kUa22, 2, false, 0x3C10, 3, 1, 4},
               {&kUa22, 2, true, 0x3C08, 3, 1, 0},  {&kUa26, 0, false, 0x3C01, 0, 0, 0},
               {&kUa26, 2, true, 0x3C09, 3, 1, 0},  {&kUa26, 1, false, 0x3C11, 1, 0, 0}};
  for (const auto& c : modes) {
    SCOPED_TRACE(::testing::Message() << c.row->frame.label << " index " << int(c.index) << (c.skipping ? " skip" : ""));
    const Pairs p = PairsOf(ReadoutModeList541a(*c.row, c.index, c.skipping));
    EXPECT_EQ(p.front(), (std::array<uint32_t, 2>{0x1002, c.first}));
    // The bin/skip switch takes its sensor word from this function while a start sends the whole
    // list. If the two disagreed, the sensor would read out differently depending on which path
    // set the mode last.
    EXPECT_EQ(ReadoutModeWord541a(*c.row, c.index, c.skipping), c.first);
    // The three camera words are counted from the end because the number of sensor rows before
    // them differs: 12 on Ua16, 13 on the others.
    EXPECT_EQ(p[p.size() - 3], (std::array<uint32_t, 2>{0x0400, c.a0400}));
    EXPECT_EQ(p[p.size() - 2], (std::array<uint32_t, 2>{0x0D00, c.a0d00}));
    EXPECT_EQ(p[p.size() - 1], (std::array<uint32_t, 2>{0x0E00, c.a0e00}));
  }
  EXPECT_EQ(PairsOf(ReadoutModeList541a(kUa26, 1, false))[9], (std::array<uint32_t, 2>{0x1004, 0x3E4B}));

  // Windows: page 3 pairs (x, y, width, height; 5 high bits), output size, crop start.
  const auto page3 = [](uint32_t x, uint32_t y, uint32_t ww, uint32_t wh) {
    // Builds the expected window rows: the opening row 0x0403, then each value as a low byte and
    // its 5 high bits in the next register. That makes 13 bits, so a value past 8191 would lose
    // its top. 4512, the Ua26 width of 4496 + 16, is 0x11A0 and goes out as 0xA0 and 0x11.
    Pairs p{{0x1003, 0x0403}};
    // Only the first element names std::pair. The bare braces after it are converted to the type
    // deduced from that one, so it has to keep its explicit type and unsigned literal.
    for (const auto& [reg, v] : {std::pair{0x20u, x}, {0x22u, y}, {0x24u, ww}, {0x26u, wh}}) {
      p.push_back({0x1003, reg << 8 | (v & 0xFF)});
      p.push_back({0x1003, (reg + 1) << 8 | ((v >> 8) & 0x1F)});
    }
    return p;
  };
  const auto with = [](Pairs p, const Pairs& more) {
    p.insert(p.end(), more.begin(), more.end());
    return p;
  };
  WindowLists541a w = SensorWindow541a(kUa16, 0, false, 2448, 2048, 0, 0);
  EXPECT_EQ(PairsOf(w.list), with(page3(0, 0, 2464, 2088), {{0x0800, 612}, {0x0900, 2048}, {0x0A00, 2}, {0x0B00, 0x44}}));
  EXPECT_TRUE(w.apart.triples().empty());
  w = SensorWindow541a(kUa16, 1, false, 1216, 1024, 16, 8);
  EXPECT_EQ(PairsOf(w.list), with(page3(16, 8, 1232, 1048), {{0x0800, 304}, {0x0900, 1024}, {0x0A00, 2}, {0x0B00, 0x22}}));
  // When skipping, the sensor's own window is left off and the camera crops instead, so the page 3
  // values shrink to two rows. The crop start comes from the region: 64 / 4 + 2 = 18 across and 8
  // + 34 = 42 down.
  w = SensorWindow541a(kUa16, 1, true, 1216, 1024, 64, 8);
  EXPECT_EQ(PairsOf(w.list), (Pairs{{0x1003, 0x0400}, {0x1003, 0x0500}, {0x0800, 304}, {0x0900, 1024}, {0x0A00, 18},
                                    {0x0B00, 42}}));
  // At index 2 the region is given in binned pixels and the sensor counts twice as many: x 16
  // becomes 32, y 4 becomes 8, and the width is 1024 x 2 + 16 = 2064. The output size words stay
  // in binned pixels, with the width divided by 4.
  w = SensorWindow541a(kUa22, 2, false, 1024, 750, 16, 4);
  EXPECT_EQ(PairsOf(w.list), with(page3(32, 8, 2064, 1520), {{0x0800, 256}, {0x0900, 750}}));
  EXPECT_EQ(PairsOf(w.apart), (Pairs{{0x0A00, 0}, {0x0B00, 15}}));
  // Index 2 is the exception to the column rule when skipping: x / 4 is taken without the extra 2,
  // so 64 gives 16. The row is 4 + 15 = 19.
  w = SensorWindow541a(kUa22, 2, true, 1024, 750, 64, 4);
  EXPECT_EQ(PairsOf(w.apart), (Pairs{{0x0A00, 16}, {0x0B00, 19}}));
  w = SensorWindow541a(kUa26, 0, false, 4496, 4496, 0, 0);
  EXPECT_EQ(PairsOf(w.list), with(page3(0, 0, 4512, 4576), {{0x0800, 1124}, {0x0900, 4496}, {0x0A00, 2}, {0x0B00, 0x4C}}));
  w = SensorWindow541a(kUa26, 1, false, 2240, 2240, 0, 0);
  EXPECT_EQ(PairsOf(w.apart), (Pairs{{0x0A00, 2}, {0x0B00, 46}}));
  EXPECT_EQ(PairsOf(w.list).back(), (std::array<uint32_t, 2>{0x0900, 2240}));
  w = SensorWindow541a(kUa26, 1, true, 2240, 2240, 8, 8);
  EXPECT_EQ(PairsOf(w.apart), (Pairs{{0x0A00, 4}, {0x0B00, 54}}));
  // Row 7 is the low byte of the height: the opening row is followed by two rows each for x, y and
  // width. The height is 1120 x 2 + 40 = 2280, or 0x8E8, so the byte is 0xE8.
  w = SensorWindow541a(kUa26, 2, false, 1120, 1120, 0, 0);
  EXPECT_EQ(PairsOf(w.list)[7], (std::array<uint32_t, 2>{0x1003, 0x2600 | ((2280) & 0xFF)}));

  // The still switch: binning divides the exposure by the pixels binned, skipping keeps it.
  EXPECT_EQ(StillExposure541a(10000, 0, 1, false), 2500u);
  EXPECT_EQ(StillExposure541a(10000, 0, 1, true), 10000u);
  EXPECT_EQ(StillExposure541a(10000, 0, 2, false), 625u);
  EXPECT_EQ(StillExposure541a(2500, 1, 0, false), 10000u);
  // Going from index 2 to index 0 multiplies by 16, which no longer fits in 32 bits. The result
  // must saturate, as a wrapped product would come out as 0xFFFFFFF0 here and as a very short
  // exposure for other times.
  EXPECT_EQ(StillExposure541a(0xFFFFFFFFu, 2, 0, false), 0xFFFFFFFFu);

  // The start tables: their sizes and the rows the cameras are known to receive.
  const struct {
    const Row541a* row;
    size_t a, b, c;
    uint8_t last_page;
  } tables[] = {{&kUa16, 19, 126, 14, 0x1C}, {&kUa22, 19, 125, 14, 0x1C}, {&kUa26, 19, 317, 15, 0x1A}};
  for (const auto& t : tables) {
    SCOPED_TRACE(t.row->frame.label);
    EXPECT_EQ(t.row->table_a.size(), t.a);
    EXPECT_EQ(t.row->table_b.size(), t.b);
    EXPECT_EQ(t.row->table_c.size(), t.c);
    uint16_t page = 0;
    // Equal pages may follow each other, but a row may not go back to a lower page. After the loop
    // `page` holds the last row's page, which the check below compares with the member's highest
    // one.
    for (const HwTriple& r : t.row->table_b) {
      EXPECT_EQ(r.target, kTargetFpga);
      EXPECT_GE(r.reg, page);  // ascending page order
      page = r.reg;
    }
    EXPECT_EQ(page, 0x1000 + t.last_page);
    EXPECT_EQ(t.row->table_b.front(), (HwTriple{kTargetFpga, 0x1002, 0x04A8}));
    EXPECT_EQ(t.row->table_c.back(), (HwTriple{kTargetFpga, 0x100B, 0x0400}));
  }
  EXPECT_EQ(kUa26.table_a[3].value, 0x1817);
  EXPECT_EQ(kUa16.table_a[3].value, 0x1818);
  EXPECT_EQ(kUa16.table_b[7], (HwTriple{kTargetFpga, 0x1007, 0x9D02}));
  EXPECT_EQ(kUa22.table_b[7], (HwTriple{kTargetFpga, 0x1007, 0xA942}));
  EXPECT_EQ(kUa16.table_b[8], (HwTriple{kTargetFpga, 0x1007, 0xA962}));
  EXPECT_EQ(kUa26.table_b.back(), (HwTriple{kTargetFpga, 0x101A, 0xBC85}));
  EXPECT_EQ(kUa26.table_c[13], (HwTriple{kTargetFpga, 0x1008, 0x0D04}));
}

// ---- Driver on the simulated camera -----------------------------------------------------------

struct Size {
  uint32_t width, height;
};
struct Record {
  const char* name;
  const Row541a* row;
  // The index into the model catalogue. It has to name the same model as `model`, because the open
  // test compares the catalogue's family with the text inside that string.
  size_t record;
  const char* model;
  bool usb3;
  std::array<Size, 3> sizes;
};
// GoogleTest finds this overload through the type's namespace and uses it for the parameter in its
// messages; without it a failure would show the record as raw bytes.
void PrintTo(const Record& r, std::ostream* out) { *out << r.name; }

// Ua16 has two resolutions, so its third entry is a filler. Loops over the sizes must stop at the
// row's `resolutions`, as the start test does.
constexpr std::array<Size, 3> kSizes16 = {{{2448, 2048}, {1216, 1024}, {0, 0}}};
constexpr std::array<Size, 3> kSizes22 = {{{4096, 3000}, {2048, 1500}, {1024, 750}}};
constexpr std::array<Size, 3> kSizes26 = {{{4496, 4496}, {2240, 2240}, {1120, 1120}}};
const Record kRecords[] = {
    {"Ua16_M14B2", &kUa16, 305, "SIM-M14B2", true, kSizes16}, {"Ua16_M14B2_USB2", &kUa16, 306, "SIM-M14B2-USB2", false, kSizes16},
    {"Ua22_M14B6", &kUa22, 316, "SIM-M14B6", true, kSizes22}, {"Ua22_M14B6_USB2", &kUa22, 317, "SIM-M14B6-USB2", false, kSizes22},
    {"Ua26_M14BA", &kUa26, 324, "SIM-M14BA", true, kSizes26}, {"Ua26_M14BA_USB2", &kUa26, 325, "SIM-M14BA-USB2", false, kSizes26},
};

class IoLine541aDriverTest : public testing::UncooledSimTest<CUa541a, Row541a>,
                             public ::testing::WithParamInterface<Record> {
 protected:
  const Row541a& TheRow() const { return *GetParam().row; }
  CUa541a& OpenRecord() { return Open(GetParam().record, GetParam().model, TheRow()); }
  CUa541a& StartedAt(uint8_t resolution, uint8_t format) { return Started(OpenRecord(), resolution, format); }
  // What the sensor pages hold: the frame length V and the exposure start line S.
  uint32_t FrameLines() const { return Sensor(0x02D4) | Sensor(0x02D5) << 8 | Sensor(0x02D6) << 16; }
  // A sensor address here is the page in the high byte and the register in the low one, so 0x0440
  // is what a list writes as register 0x40 through 0x1004. The sensor keeps multi-byte values low
  // byte first, unlike the engine's register pairs.
  uint32_t StartLine() const { return Sensor(0x0440) | Sensor(0x0441) << 8 | Sensor(0x0442) << 16; }
  uint32_t LineLength() const { return Sensor(0x02D8) | Sensor(0x02D9) << 8; }
  uint64_t Engine(uint16_t high, uint16_t low) const { return uint64_t(Reg(high)) << 16 | Reg(low); }
  // Filled by position, so the order must follow the fields of Exposure541aInputs; the strobe
  // times are left at 0. The values are the driver's present state, so call it after the change
  // under test, once line length, precise value and window have settled.
  Exposure541aInputs InputsOf(const CUa541a& d, uint32_t t) const {
    return {t, d.line_length(), d.m_precise, d.min_frame(), d.window_width(), d.window_height(), d.index(),
            d.m_trigger_mode.load() != 0};
  }
  // The engine and sensor registers hold the exposure the driver computes for `t`.
  void ExpectExposureOnTheWire(const CUa541a& d, uint32_t t) {
    const ExposureResult r = Exposure541a(TheRow(), InputsOf(d, t));
    EXPECT_EQ(FrameLines(), r.frame_length);
    EXPECT_EQ(StartLine(), r.shutter);
    // The computed ticks can exceed the 32 bits of the register pair, so they are clipped here in
    // the same way as in the list. A plain comparison would fail on very long exposures.
    EXPECT_EQ(Engine(0xEC05, 0xEC06), std::min<uint64_t>(r.ticks, 0xFFFFFFFFu));
    EXPECT_EQ(Engine(0xEC30, 0xEC31), r.shutter);
    EXPECT_EQ(Engine(0xEC35, 0xEC36), r.loop_period);
    EXPECT_EQ(d.frame_length(), r.frame_length);
  }
};

TEST_P(IoLine541aDriverTest, OpensOnTheIdentificationRegisterAndReadsTheVersionWord) {
  const ModelRecord& r = *Models().at(GetParam().record);
  // Takes the five characters after "SIM-", so "SIM-M14B2" and "SIM-M14B2-USB2" both give M14B2:
  // the two records of a board share one family and differ in the USB 3 flag.
  EXPECT_EQ(r.family, std::string(GetParam().model + 4, 5));
  EXPECT_EQ((r.info.flag & kFlagUsb3) != 0, GetParam().usb3);
  CUa541a& d = OpenRecord();
  EXPECT_GE(Reads(0, 0xFF00), 1u);
  EXPECT_EQ(Reads(0, 0xFE00), 2u);  // one read: two requests
  uint16_t version = 0;
  ASSERT_EQ(d.ReadFpgaVersion(&version), S_OK);
  EXPECT_EQ(version, 0x0110);
  EXPECT_EQ(d.GetCaps() & kCaps541a, kCaps541a);
  EXPECT_EQ(d.line_length(), TheRow().initial_line);
  EXPECT_EQ(d.min_frame(), TheRow().initial_min_frame);
  EXPECT_EQ(d.m_clock_factor, 50.0);
  EXPECT_EQ(d.m_trigger_source, 5);
  EXPECT_TRUE(Writes(0).empty());  // nothing written before the start
  Unplug();
  EXPECT_EQ(OpenWithChipId(GetParam().record, GetParam().model, TheRow(), 0x174A, 0xFF00), HRESULT(0x8007001F));
  EXPECT_TRUE(Writes(0).empty());
}

TEST_P(IoLine541aDriverTest, StartsAtEveryResolutionAndDepthWithCountedFrames) {
  for (uint8_t resolution = 0; resolution < TheRow().resolutions; ++resolution) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "resolution " << int(resolution) << ", format " << int(format));
      const bool deep = format != 0;
      const Size s = GetParam().sizes[resolution];
      CUa541a& d = StartedAt(resolution, format);
      d.m_skip = 0;
      const size_t mark = cam->trace().Mark();
      // The bin/skip selection changes only after the start has sent its list, so the list is sent
      // again for binning. The mark keeps the start's own 0x0400 write out of the check below.
      d.WriteReadoutMode();
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      EXPECT_EQ(ValuesOf(mark, 0x0400), Values{resolution == 0 ? 0u : resolution == 1 ? 1u : 3u});
      EXPECT_EQ(Reg(0x0800), s.width / 4);
      EXPECT_EQ(Reg(0x0900), s.height);
      EXPECT_EQ(Reg(0xEC32), 1u);
      EXPECT_EQ(Reg(0xEE00), 1u);
      EXPECT_EQ(Sensor(0x0200), 0u);  // standby released
      EXPECT_EQ(Sensor(0x02DC), 0u);  // table C reached the camera
      const uint32_t base = BaseLine541a(TheRow(), GetParam().usb3, resolution, deep);
      EXPECT_EQ(d.line_length(), LineLengthFor(base, 100));
      EXPECT_EQ(LineLength(), d.line_length());
      EXPECT_EQ(d.min_frame(), MinFrame541a(TheRow(), resolution, false, s.height));
      ASSERT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      ExpectExposureOnTheWire(d, 10000);
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, s.width, s.height, deep ? 2 : 1, buffer_, 68);
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      const size_t stop = cam->trace().Mark();
      d.StopCamera();
      EXPECT_EQ(Writes(stop), (group2::testing::WriteList{{0x1002, 0x0001}}));
      EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
      Unplug();
    }
  }
}

TEST_P(IoLine541aDriverTest, BandwidthPreciseFrameRateExposureAndGain) {
  CUa541a& d = StartedAt(0, 0);
  const uint32_t base = BaseLine541a(TheRow(), GetParam().usb3, 0, false);
  EXPECT_EQ(d.base_line(), base);
  const uint32_t min_frame = d.min_frame();
  EXPECT_EQ(d.GetMaxFrameRate(), 742500000u / (min_frame * d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), 1u);
  if (GetParam().row == &kUa16 && GetParam().usb3) {
    EXPECT_EQ(d.line_length(), 534u);
    EXPECT_EQ(min_frame, 2208u);
    EXPECT_EQ(d.GetMaxFrameRate(), 629u);
  }
  const uint32_t max = d.GetMaxFrameRate();
  ASSERT_EQ(d.SetPrecise(100), S_OK);  // 10 fps (or the fastest the line allows); the exposure follows
  EXPECT_EQ(d.m_precise, std::min(100u, max));
  ExpectExposureOnTheWire(d, d.PlbGetExpoTime());
  // The frame length follows the precise value until the minimum takes over. On the Ua16 USB 3
  // record it is 742500000 / (534 x 100) = 13904 lines, well above 2208.
  EXPECT_EQ(FrameLines(), std::max(742500000u / (d.line_length() * d.m_precise), min_frame));
  size_t mark = cam->trace().Mark();
  // At 1 % the Ua16 USB 3 line grows from 534 to 53400 clocks, and the fastest precise value falls
  // to 742500000 / (2208 x 53400) = 6. The precise value of 100 can't survive that, and raising
  // the bandwidth again does not bring it back.
  ASSERT_EQ(d.SetBandwidth(1, true), S_OK);
  EXPECT_EQ(d.line_length(), LineLengthFor(base, 1));
  EXPECT_EQ(LineLength(), d.line_length());
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());  // the exposure again at the new line length
  ASSERT_EQ(d.SetBandwidth(100, true), S_OK);
  ASSERT_EQ(d.SetPrecise(100), S_OK);  // the slow line length had lowered it
  // An exposure longer than the frame: lines + margin, the start line the margin.
  ASSERT_EQ(d.SetExpoTimeInternal(2000000), S_OK);
  ExpectExposureOnTheWire(d, 2000000);
  EXPECT_EQ(StartLine(), TheRow().exposure.margin[0]);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(200), S_OK);
  EXPECT_EQ(SensorValues(mark, 0x0714), Values{60});
  EXPECT_EQ(SensorValues(mark, 0x0715), Values{0});
  // The hold is opened and closed exactly once around the two gain bytes, so the sensor never runs
  // a frame on half of a new code.
  EXPECT_EQ(SensorValues(mark, 0x0234), (Values{1, 0}));
  // A refused list is answered (the request is sent twice before it counts as failed).
  camsim::Faults faults;
  faults.stall_next = 2;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.SetExpoTimeInternal(1000)));
  cam->SetFaults({});
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(IoLine541aDriverTest, DepthRegionBinSkipAndRealtime) {
  CUa541a& d = StartedAt(0, 0);
  const Size full = GetParam().sizes[0];
  d.m_pixel_format = 2;
  size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(true);
  EXPECT_EQ(ValuesOf(mark, 0xB200).front(), 1u);  // the stream held while the depth changes
  EXPECT_EQ(ValuesOf(mark, 0xB200).back(), 0u);
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(d.line_length(), BaseLine541a(TheRow(), GetParam().usb3, 0, true));
  // The word describes a line in the frame memory: whole 1024-byte blocks in the low byte and the
  // rest, in 16-byte units, in the high byte. A deep Ua16 line is 2448 x 2 = 4896 bytes, or 4
  // blocks and 800 bytes, so the word is 50 x 256 + 4.
  EXPECT_EQ(Reg(0x5A00), (full.width / 8 % 64) * 256 + full.width / 512);
  EXPECT_EQ(ReadFrames(d, 1, full.width, full.height, 2, buffer_, 68).size(), 1u);
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  // A region 100 pixels wide at the right edge grows to the left; x counts from the right.
  const RoiRect right = d.AlignRoi({int32_t(full.width) - 100, 0, int32_t(full.width), 100});
  const int32_t bottom = (100 + TheRow().row_step - 1) / TheRow().row_step * TheRow().row_step;
  testing::ExpectRect(right, {int32_t(full.width) - 256, 0, int32_t(full.width), bottom});
  testing::ExpectRect(d.AlignRoi({0, 0, 100, 100}), {0, 0, 256, bottom});
  testing::ExpectRect(d.AlignRoi({0, 0, 0, 0}), {0, 0, int32_t(full.width), int32_t(full.height)});
  mark = cam->trace().Mark();
  d.WriteRoiRegisters(d.AlignRoi({32, 16, 544, 528}));
  EXPECT_EQ(Reg(0x0800), 512u / 4);
  EXPECT_EQ(Reg(0x0900), 512u);
  // The sensor's x is the distance from the right edge of the frame to the region's right edge. On
  // Ua16 that is 2448 - 544 = 1904; a region ending at the right edge would give 0.
  EXPECT_EQ(Sensor(0x0320) | Sensor(0x0321) << 8, full.width - 544);
  EXPECT_EQ(Sensor(0x0322), 16u);
  EXPECT_EQ(d.window_width(), 512u);
  EXPECT_EQ(d.min_frame(), MinFrame541a(TheRow(), 0, false, 512));
  EXPECT_EQ(Reg(0x5C00), 512u);  // one started 1024-byte block a line
  EXPECT_EQ(ReadFrames(d, 1, 512, 512, 1, buffer_, 68).size(), 1u);
  d.WriteRoiRegisters({0, 0, 0, 0});
  EXPECT_EQ(Reg(0x0800), full.width / 4);
  // Realtime: 0xB600 = 0, off again the ring count.
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 0u);
  ASSERT_EQ(d.SetRealtime(0), S_OK);
  EXPECT_EQ(Reg(0xB600), d.ring_count());
  // The count is how many 8-bit frames, each with 4096 bytes added, fit into 512000000 bytes, less
  // one. For Ua16 5017600 bytes a frame fit 102 times, giving 101. A full 8-bit frame must be set
  // when this is checked, as it was just above.
  EXPECT_EQ(d.ring_count(), 512000000u / (full.width * full.height + 4096) - 1);
  // Bin/skip at index 0 writes no mode word.
  mark = cam->trace().Mark();
  EXPECT_EQ(d.SetBinSkipMode(1), S_OK);
  EXPECT_TRUE(ValuesOf(mark, 0x0D00).empty());
  EXPECT_TRUE(SensorValues(mark, 0x023C).empty());
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

TEST_P(IoLine541aDriverTest, StillSwitchCarriesTheExposureByTheBinnedPixels) {
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipping" : "binning");
    CUa541a& d = StartedAt(0, 0);
    d.m_skip = skip ? 1 : 0;
    // Read before the switch, because the switch replaces the driver's exposure time with the
    // carried one.
    const uint32_t t = d.PlbGetExpoTime();
    size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(1, 1, 0), S_OK);
    EXPECT_EQ(d.index(), 1);
    const Size s = GetParam().sizes[1];
    EXPECT_EQ(Reg(0x0800), s.width / 4);
    EXPECT_EQ(SensorValues(mark, 0x0200), (Values{1, 0}));  // standby, then released
    EXPECT_EQ(Sensor(0x023C), uint32_t(ReadoutModeWord541a(TheRow(), 1, skip) & 0xFF));
    ExpectExposureOnTheWire(d, skip ? t : t / 4);
    EXPECT_EQ(ReadFrames(d, 1, s.width, s.height, 1, buffer_, 68).size(), 1u);
    mark = cam->trace().Mark();
    // At a reduced index the switch does write the mode, in contrast to index 0, where the region
    // test expects no write at all.
    EXPECT_EQ(d.SetBinSkipMode(skip ? 1 : 0), S_OK);
    EXPECT_EQ(ValuesOf(mark, 0x0D00), Values{0});
    ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
    EXPECT_EQ(Reg(0x0800), GetParam().sizes[0].width / 4);
    Unplug();
  }
}

TEST_P(IoLine541aDriverTest, SoftwareAndExternalTriggerWithCountsAndTheSequencer) {
  CUa541a& d = StartedAt(0, 0);
  ASSERT_EQ(d.SetPrecise(100), S_OK);  // exposures are written once a frame rate is set
  d.m_trigger_mode = 1;
  size_t mark = cam->trace().Mark();
  // The new mode is already in `m_trigger_mode`; the argument is the mode being left. The later
  // calls in this test follow the same order.
  d.SetTriggerMode(0);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(mark, 0xEC01), Values{5});
  EXPECT_EQ(SensorValues(mark, 0x0600), Values{0x0A});  // the sensor's trigger mode
  EXPECT_EQ(d.GetMaxFrameRate(), TriggerPreciseMax(74.25, d.window_width() + 120, d.line_length()));
  EXPECT_EQ(d.GetMinFrameRate(), 0u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(5), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{5});
  // One pulse on 0xEC0A releases all five frames. The count has to be in 0xEC03 before it, since
  // the pulse is what starts them.
  EXPECT_EQ(ValuesOf(mark, 0xEC0A), (Values{0, 1, 0}));
  const Size s = GetParam().sizes[0];
  EXPECT_EQ(ReadFrames(d, 1, s.width, s.height, 1, buffer_, 68).size(), 1u);
  // External trigger without the mixed flag: the count and no pulse.
  d.m_trigger_mode = 2;
  d.m_trigger_source = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(1);
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(5), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xEC03, 5}}));
  // Continuous straight to 0xEC03; 0 leaves and re-enters trigger mode with a count of 1.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  EXPECT_EQ(Writes(mark), (group2::testing::WriteList{{0xEC03, 0xFFFF}}));
  // Continuous triggering goes to the register alone and leaves the remembered count at 5, so
  // 0xFFFF is not mistaken for a burst length later.
  EXPECT_EQ(d.m_burst_count, 5);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SoftwareTrigger(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), (Values{0, 1}));
  EXPECT_EQ(ValuesOf(mark, 0xEC03), Values{1});
  // The sequencer: step values in ticks and gain codes + 1; off re-applies the exposure.
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(1), S_OK);
  ASSERT_EQ(d.SetSequencerExpoTime(2, 10000), S_OK);
  ASSERT_EQ(d.SetSequencerGain(2, 200), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{1});
  // Each step setting selects its step first, so the exposure and the gain of step 2 write the
  // index once each.
  EXPECT_EQ(ValuesOf(mark, 0xEC52), (Values{2, 2}));
  // The offset is taken with the trigger flag set, because the camera is still in trigger mode. On
  // the Ua16 USB 3 record it is 31 us, so the step holds (10000 - 31) x 50 = 498450 ticks and not
  // the 499850 of video mode.
  const uint32_t e = ExposureOffset541a(TheRow(), 10000, d.line_length(), 0, true);
  EXPECT_EQ(Engine(0xEC44, 0xEC46), uint64_t(10000 - e) * 50);
  EXPECT_EQ(Reg(0xEC43), 61u);
  mark = cam->trace().Mark();
  ASSERT_EQ(d.SetSequencerMode(0), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_FALSE(ValuesOf(mark, 0xEC05).empty());
  // Back to video: trigger mode and the sequencer off.
  d.m_trigger_mode = 0;
  mark = cam->trace().Mark();
  d.SetTriggerMode(2);
  EXPECT_EQ(ValuesOf(mark, 0xEC00), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC29), Values{0});
  EXPECT_EQ(ValuesOf(mark, 0xEC50), Values{0});
  EXPECT_EQ(ReadFrames(d, 1, s.width, s.height, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// The I/O mix-in's lines through the camera's I/O interface, on the 50-tick clock: the
// trigger source remembered and written, a trigger delay and the strobe delay in ticks,
// the frames per trigger (0 refused, nothing written).
TEST_P(IoLine541aDriverTest, TheIoLinesRunOnTheFiftyTickClock) {
  CUa541a& d = StartedAt(0, 0);
  ExpectTheIoLinesRunOnTheClock(d, d.m_trigger_source, 50);
  EXPECT_EQ(cam->trace().CountSince(0, OpKind::kUnknown), 0u);
}

// A start in trigger mode arms the trigger after table D with the remembered source.
TEST_P(IoLine541aDriverTest, AStartInTriggerModeArmsTheTrigger) {
  CUa541a& d = OpenRecord();
  // Set between the open and the start, with no call to SetTriggerMode, so the start itself has to
  // write the mode, the mixed flag and the source.
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  d.m_trigger_source = 1;
  Started(d, 0, 0);
  EXPECT_EQ(ValuesOf(0, 0xEC00), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC29), Values{1});
  EXPECT_EQ(ValuesOf(0, 0xEC01), Values{1});
}

TEST_P(IoLine541aDriverTest, TheThermometerAndItsFailures) {
  CUa541a& d = StartedAt(0, 0);
  cam->SetTemperatureEighths(200);  // 25 degrees
  const size_t mark = cam->trace().Mark();
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  // The sensor reports whole codes, so the answer is not exactly 250. 25.0 degrees is code 84.6,
  // rounded to 85, and back through the formula 33.216 x 7.619 is 253.07, cut to 253 tenths.
  const double raw = std::round(250.0 / 7.619047619047619 + 51.784);
  EXPECT_EQ(tenths, int16_t(std::trunc((raw - 51.784) * 7.619047619047619)));
  EXPECT_EQ(SensorValues(mark, 0x0796), (Values{1, 0}));
  EXPECT_EQ(Reads(mark, 0x1294), 2u);
  camsim::Faults faults;
  // Enough refusals to outlast the second attempt at each request, so the failure reaches the
  // caller. The 1234 put in beforehand then shows that a failed reading leaves the caller's value
  // alone.
  faults.stall_next = 64;
  cam->SetFaults(faults);
  tenths = 1234;
  EXPECT_TRUE(FAILED(d.GetTemperature(&tenths)));
  cam->SetFaults({});
  EXPECT_EQ(tenths, 1234);
  EXPECT_EQ(d.GetTemperature(nullptr), E_POINTER);
}

// A refused start table ends the start: no read-out mode, no table D.
TEST_P(IoLine541aDriverTest, ARefusedStartTableEndsTheStart) {
  CUa541a& d = OpenRecord();
  stream_ = Stream();
  camsim::Faults faults;
  // The fault is set only after the camera is open, so it hits the requests of the start and not
  // those of the open.
  faults.stall_request = 0x22;
  cam->SetFaults(faults);
  EXPECT_TRUE(FAILED(d.StartCamera(0)));
  cam->SetFaults({});
  // 0x0400 closes the read-out mode list and 0xEE00 belongs to table D, so a write to either would
  // show that the start went on past the refused table.
  EXPECT_TRUE(ValuesOf(0, 0x0400).empty());
  EXPECT_TRUE(ValuesOf(0, 0xEE00).empty());
}

// Each test runs once for every record. The record's name becomes part of the test's name, so it
// has to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Records, IoLine541aDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
