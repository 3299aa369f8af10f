// The 1920 x 1200 arithmetic: line lengths by link, conversion gain, depth and bandwidth,
// the exposure with its line stretching and saturated live ticks, the frame rows of the
// precise value with no division by a zero rate or line, gain codes with the gain floor,
// sequencer entries, conversion-gain word, window, frame ring and region rule.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "models/common/family_1920.h"
#include "models/frame/testing/hw_rows.h"

namespace ostrel::models::cooled_b {
namespace {

using ostrel::testing::Rows;
using ostrel::testing::RowsOf;

// Each table has to reset at 0x0103, stop the stream at 0x0100, hold the line and frame lengths
// once in register order, and end at 0x5901. Entry counts are pinned, so a row added to or dropped
// from a table needs its case changed too.
TEST(Sensor1920Arithmetic, ModeTablesByModeAndConversionGain) {
  struct Case {
    uint8_t mode;
    bool cg_on;
    size_t count;
    uint16_t half_line, vts;
  };
  // half_line is half the USB 3 line at full bandwidth (1581 = 3162 / 2, 1054 = 2108 / 2). In
  // modes 0 and 1 vts is four more than MinRows1920 gives, as 2560 against 2556.
  const Case cases[] = {{0, true, 70, 1581, 2560}, {0, false, 80, 1054, 1260}, {1, true, 80, 1581, 1280},
                        {1, false, 75, 1054, 640},  {3, false, 75, 1054, 640}};
  // Registers the driver writes outside the tables; a table row there would be overwritten
  // or would fight the driver's own value.
  const uint16_t driver_owned[] = {0x3222, 0x322E, 0x322F, 0x3230, 0x3231, 0x3E00, 0x3E01, 0x3E02, 0x3E08,
                                   0x3E09, 0x363E, 0x3301, 0x3633, 0x3622, 0x362C, 0x3638, 0x3630};
  for (const Case& c : cases) {
    const HwList table = ModeTable1920(c.mode, c.cg_on);
    const std::vector<HwTriple>& t = table.triples();
    ASSERT_EQ(t.size(), c.count) << int(c.mode) << " " << c.cg_on;
    EXPECT_EQ((Rows::value_type{t[0].reg, t[0].value}), (Rows::value_type{0x0103, 1}));
    // With conversion gain off, a wait entry follows the first write and moves the 0x0100 write
    // from index 1 to 2.
    const size_t stop = c.cg_on ? 1 : 2;
    if (!c.cg_on) {
      EXPECT_EQ(t[1].target, kTargetWait);
      EXPECT_EQ(t[1].value, 5);
    }
    EXPECT_EQ((Rows::value_type{t[stop].reg, t[stop].value}), (Rows::value_type{0x0100, 0}));
    EXPECT_EQ(t.back().reg, 0x5901);
    Rows lengths;
    for (const HwTriple& r : t) {
      if (r.target == kTargetWait) continue;
      EXPECT_EQ(r.target, kTargetSensor60);
      EXPECT_GE(r.reg, 0x0100);
      EXPECT_LE(r.reg, 0x5901);
      if (r.reg >= 0x320C && r.reg <= 0x320F) lengths.emplace_back(r.reg, r.value);
      for (const uint16_t owned : driver_owned) EXPECT_NE(r.reg, owned) << int(c.mode) << " " << c.cg_on;
      // The entry is recognised by its address, so the loop must take r by reference; a copy would
      // never equal &t[stop].
      EXPECT_TRUE(r.reg != 0x0100 || &r == &t[stop]);  // the stream starts only by the driver
    }
    EXPECT_EQ(lengths, (Rows{{0x320C, uint16_t(c.half_line >> 8)},
                             {0x320D, uint16_t(c.half_line & 0xFF)},
                             {0x320E, uint16_t(c.vts >> 8)},
                             {0x320F, uint16_t(c.vts & 0xFF)}}));
  }
  EXPECT_NE(RowsOf(ModeTable1920(0, true)), RowsOf(ModeTable1920(1, true)));
}

TEST(Sensor1920Arithmetic, LineLengthByLinkAndBandwidth) {
  struct Case {
    Link1920 link;
    uint32_t bandwidth, base, line;
  };
  // The length is base * 100 / bandwidth rounded down, then made even and held to 0xFFFE, the
  // largest even 16-bit value: 3011 at 33 gives 9124, while 42160 at 50 would be 84320 and is
  // capped. Deep pixels raise the USB 3 base in mode 0 but not in mode 1.
  const Case cases[] = {
      {{.usb3 = true}, 100, 2108, 2108},
      {{.usb3 = true}, 10, 2108, 21080},
      {{.usb3 = true, .cg_on = true}, 100, 3162, 3162},
      {{.usb3 = true, .cg_on = true, .mode = 1}, 100, 3162, 3162},
      {{.usb3 = true, .deep = true}, 100, 3011, 3012},        // odd raised by 1
      {{.usb3 = true, .deep = true, .mode = 1}, 100, 2108, 2108},
      {{.usb3 = true, .deep = true}, 33, 3011, 9124},
      {{.usb3 = true}, 3, 2108, 0xFFFE},                      // 70266 capped
      {{.usb3 = false}, 100, 21080, 21080},
      {{.usb3 = false, .deep = true}, 100, 42160, 42160},
      {{.usb3 = false, .deep = true}, 50, 42160, 0xFFFE},
      {{.usb3 = true}, 0, 2108, 0xFFFE},                      // 0 counts as 1, no division by 0
      {{.usb3 = true}, 250, 2108, 2108},                      // above 100 counts as 100
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LineLengthBase1920(c.link), c.base) << c.bandwidth;
    EXPECT_EQ(LineLength1920(c.base, c.bandwidth), c.line) << c.base << " at " << c.bandwidth;
  }
  EXPECT_EQ(LineLength1920(0, 100), 2u);
}

// Live minimums in modes 0 and 1 are the mode table's frame length less four rows, as 1260 - 4 =
// 1256. Mode 2 answers 636 even with conversion gain on, and in mode 0 the sequencer's minimum is
// one row below the live one.
TEST(Sensor1920Arithmetic, MinimumRowsLiveAndSequencer) {
  EXPECT_EQ(MinRows1920(0, false), 1256u);
  EXPECT_EQ(MinRows1920(0, true), 2556u);
  EXPECT_EQ(MinRows1920(1, false), 636u);
  EXPECT_EQ(MinRows1920(1, true), 1276u);
  EXPECT_EQ(MinRows1920(2, true), 636u);
  EXPECT_EQ(SequencerMinRows1920(0), 1255u);
  EXPECT_EQ(SequencerMinRows1920(1), 636u);
}

// The expected rows fit 3240000000 / (rate * line) less 9: 15370 - 9 = 15361 at rate 100, and 15 -
// 9 = 6 at 100000. At 1000000 the quotient is 1, and the result stops at 0 instead of wrapping.
TEST(Sensor1920Arithmetic, PreciseRowsNeverDivideByZero) {
  EXPECT_EQ(PreciseRows1920(100, 2108), 15361u);
  EXPECT_EQ(PreciseRows1920(1, 2108), 0xFFFFu);  // 1,537,001 rows do not fit 16 bits
  EXPECT_EQ(PreciseRows1920(0, 2108), 0u);
  EXPECT_EQ(PreciseRows1920(100, 0), 0u);
  EXPECT_EQ(PreciseRows1920(100000, 2108), 6u);
  EXPECT_EQ(PreciseRows1920(1000000, 2108), 0u);  // faster than the sensor: the fewest rows hold
}

// 1000 us give 1000 * 324 / 2108 = 153 rows and 1000 * 27 = 27000 ticks. The frame is 1256 + 4 =
// 1260 rows, or 1260 * 2108 / 12 = 221340 ticks.
TEST(Sensor1920Arithmetic, ShortExposureTable) {
  const Exposure1920 e = Exposure1920Of(1000, 2108, 0, 1256);
  EXPECT_EQ(e.line, 2108u);  // fits at the base line length
  EXPECT_EQ(e.rows, 153u);
  EXPECT_EQ(e.frame, 1256u);
  const HwList l = ExposureList1920(e);
  ASSERT_EQ(l.triples().size(), 22u);
  // Wide values are split over registers: 0x04 and 0x1E are 1054, half the line; 0x04 and 0xC0 are
  // 153 / 2 = 76 shifted left by four; 3 and 0x609C are the 221340 frame ticks; 0, 2 and 0xF724
  // are the delay, 221340 - 27000 = 194340.
  const Rows expected{{0x320C, 0x04},   {0x320D, 0x1E},   {0x322E, 0x04},   {0x322F, 0xE8},   {0x3230, 0},
                      {0x3231, 4},      {0x320E, 0x04},   {0x320F, 0xEC},   {0x3E00, 0x00},   {0x3E01, 0x04},
                      {0x3E02, 0xC0},   {0x0100, 1},      {0x0700, 0},      {0x0500, 3},      {0x0600, 0x609C},
                      {0xEC30, 0},      {0xEC31, 702},    {0xEC06, 0},      {0xEC10, 27000},  {0xEC24, 0},
                      {0xEC0C, 2},      {0xEC25, 0xF724}};
  EXPECT_EQ(RowsOf(l), expected);
  for (size_t i = 0; i < 12; ++i) EXPECT_EQ(l.triples()[i].target, kTargetSensor60) << i;
  for (size_t i = 12; i < 22; ++i) EXPECT_EQ(l.triples()[i].target, kTargetFpga) << i;
  // The precise value's rows lengthen the frame.
  EXPECT_EQ(Exposure1920Of(1000, 2108, 100, 1256).frame, 15361u);
}

// At 2108 clocks a line, 300 s would need about 46 million rows, far past 16 bits. The line is
// stretched instead, until 300000000 * 324 / 1515148 = 64152 rows hold the exposure.
TEST(Sensor1920Arithmetic, LongExposureStretchesTheLineAndSaturatesTheLiveTicks) {
  const Exposure1920 e = Exposure1920Of(300000000, 2108, 0, 1256);
  EXPECT_EQ(e.line, 1515148u);
  EXPECT_EQ(e.rows, 64152u);
  EXPECT_LE(e.vts, 0xFFFFu);
  EXPECT_EQ(e.ticks, 8100000000u);
  const Rows rows = RowsOf(ExposureList1920(e));
  EXPECT_EQ(rows[0], (Rows::value_type{0x320C, 0xFF}));  // m / 2 of at most 0x1FFFF
  EXPECT_EQ(rows[1], (Rows::value_type{0x320D, 0xFF}));
  // 300 s is 8.1e9 ticks: the 32-bit pair holds its largest count, not 141 s wrapped.
  EXPECT_EQ(rows[17], (Rows::value_type{0xEC06, 0xFFFF}));
  EXPECT_EQ(rows[18], (Rows::value_type{0xEC10, 0xFFFF}));
  // The sequencer entry carries the full 48 bits.
  const Rows seq = RowsOf(SequencerExpoList1920(3, e));
  ASSERT_EQ(seq.size(), 12u);
  // 8100000000 is 0x1E2CC3100, spread over three words with the highest first.
  EXPECT_EQ(seq[9], (Rows::value_type{0xEC44, 0x0001}));
  EXPECT_EQ(seq[10], (Rows::value_type{0xEC45, 0xE2CC}));
  EXPECT_EQ(seq[11], (Rows::value_type{0xEC46, 0x3100}));
  // Below 2^32 ticks the live pair is exact.
  const Exposure1920 below = Exposure1920Of(159000000, 2108, 0, 1256);
  const Rows live = RowsOf(ExposureList1920(below));
  // 159000000 * 27 = 4293000000 is 0xFFE1FB40; the pair runs out a little past 159 s.
  EXPECT_EQ(live[17], (Rows::value_type{0xEC06, 0xFFE1}));
  EXPECT_EQ(live[18], (Rows::value_type{0xEC10, 0xFB40}));
}

TEST(Sensor1920Arithmetic, FrameStaysWithinSixteenBitsAndHoldsTheExposure) {
  for (const uint32_t t : {1u, 1000u, 400000u, 430000u, 5000000u, 60000000u, 159000000u, 300000000u}) {
    for (const uint32_t line : {2108u, 3162u, 21080u, 0xFFFEu}) {
      const Exposure1920 e = Exposure1920Of(t, line, 0, 1256);
      EXPECT_GE(e.line, line) << t << " " << line;
      EXPECT_EQ(e.line % 2, 0u) << t << " " << line;
      EXPECT_LE(e.vts, 0xFFFFu) << t << " " << line;
      EXPECT_GE(e.frame, uint32_t(e.rows)) << t << " " << line;
      EXPECT_GE(e.frame_ticks, e.ticks) << t << " " << line;  // the frame holds the exposure
      // The delay is what remains of the frame after the exposure, which is why the frame must
      // never be the shorter.
      EXPECT_EQ(e.delay, e.frame_ticks - e.ticks) << t << " " << line;
    }
  }
}

TEST(Sensor1920Arithmetic, ZeroRateAndZeroLineLengthAnswerWithoutDividing) {
  struct Case {
    uint32_t t, line, precise;
    uint32_t m, rows, frame;
  };
  // With no base line, 1000 us are 324000 clocks, and 6 is the first even length that brings the
  // rows within 16 bits: 4 would give 81000, 6 gives 54000. A zero time leaves the line at 0, and
  // the frame rests on the 1256 minimum.
  for (const Case& c : {Case{1000, 2108, 0, 2108, 153, 1256}, Case{1000, 0, 0, 6, 54000, 54000},
                        Case{0, 0, 0, 0, 0, 1256}, Case{0, 0, 100, 0, 0, 1256}}) {
    const Exposure1920 e = Exposure1920Of(c.t, c.line, c.precise, 1256);
    EXPECT_EQ(e.line, c.m) << c.t << " " << c.line << " " << c.precise;
    EXPECT_EQ(e.rows, c.rows) << c.t << " " << c.line << " " << c.precise;
    EXPECT_EQ(e.frame, c.frame) << c.t << " " << c.line << " " << c.precise;
  }
}

// Built on 1255 rows, the entry's frame is 1259 rows or 1259 * 2108 / 12 = 221164 ticks (3 and
// 0x5FEC), one row less than the live list's. The entry number is written ahead of its values.
TEST(Sensor1920Arithmetic, SequencerTakesItsOwnMinimumRows) {
  const Rows seq = RowsOf(SequencerExpoList1920(2, Exposure1920Of(1000, 2108, 0, SequencerMinRows1920(0))), kTargetFpga);
  const Rows expected{{0xEC52, 2},      {0xEC62, 0x041E}, {0xEC63, 1255}, {0xEC64, 4},
                      {0xEC67, 1259},   {0xEC66, 76},     {0xEC65, 0},    {0xEC49, 3},
                      {0xEC4A, 0x5FEC}, {0xEC44, 0},      {0xEC45, 0},    {0xEC46, 27000}};
  EXPECT_EQ(seq, expected);
  EXPECT_EQ(Exposure1920Of(1000, 2108, 0, MinRows1920(0, false)).frame, 1256u);
}

TEST(Sensor1920Arithmetic, GainCodesAndAnalogueSets) {
  struct Case {
    uint32_t gain;
    uint8_t analogue, coarse, fine;
  };
  // The fine code climbs by one for each 40 above 100: 1899 gives 44 steps, 0x6C, and 1900 gives
  // 45, 0x6D. After 63 steps, at 2620, the coarse code moves on and the fine code returns to 0x40.
  // The analogue set changes separately, at 950 and 1900.
  const Case cases[] = {
      {100, 0x33, 0x03, 0x40},  {5000, 0x55, 0x07, 0x7B}, {949, 0x33, 0x03, 0x55}, {950, 0x43, 0x03, 0x55},
      {1899, 0x43, 0x03, 0x6C}, {1900, 0x55, 0x03, 0x6D}, {2620, 0x55, 0x07, 0x40}, {17740, 0x55, 0x3F, 0x40},
      {90, 0x33, 0x03, 0x40},   {0, 0x33, 0x03, 0x40},  // below 100 %: the floor, not a wrapped code
  };
  for (const Case& c : cases) {
    const Rows rows = RowsOf(GainList1920(c.gain), kTargetSensor60);
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0], (Rows::value_type{0x363E, 0x02}));
    EXPECT_EQ(rows[1], (Rows::value_type{0x3301, 0x20}));
    EXPECT_EQ(rows[2], (Rows::value_type{0x3633, c.analogue})) << c.gain;
    EXPECT_EQ(rows[7], (Rows::value_type{0x3E08, c.coarse})) << c.gain;
    EXPECT_EQ(rows[8], (Rows::value_type{0x3E09, c.fine})) << c.gain;
    // These two registers change at 1900 only; crossing 950 moves 0x3633 and leaves them as they
    // were.
    const bool high = c.gain >= 1900;
    EXPECT_EQ(rows[3], (Rows::value_type{0x3622, high ? 0x00 : 0xF0})) << c.gain;
    EXPECT_EQ(rows[6], (Rows::value_type{0x3630, high ? 0xA0 : 0xD0})) << c.gain;
    EXPECT_EQ(RowsOf(SequencerGainList1920(5, c.gain), kTargetFpga),
              (Rows{{0xEC52, 5}, {0xEC42, c.coarse}, {0xEC43, c.fine}}));
  }
}

TEST(Sensor1920Arithmetic, ConversionGainWordByModel) {
  struct Case {
    int32_t gain;
    uint16_t mono, colour;
  };
  // Out-of-range gains, -1 included, take the highest word: 2 for mono and 1 for colour, which has
  // no third setting.
  for (const Case& c : {Case{0, 0, 0}, Case{1, 1, 1}, Case{2, 2, 1}, Case{7, 2, 1}, Case{-1, 2, 1}}) {
    EXPECT_EQ(ConversionGainWord1920(false, c.gain), c.mono) << c.gain;
    EXPECT_EQ(ConversionGainWord1920(true, c.gain), c.colour) << c.gain;
  }
}

TEST(Sensor1920Arithmetic, WindowAndFrameRing) {
  // Columns are written in fours, 1920 / 4 = 480 and 64 / 4 = 16, but rows one by one.
  EXPECT_EQ(RowsOf(WindowList1920(1920, 1200, 64, 8), kTargetFpga),
            (Rows{{0x0800, 480}, {0x0900, 1200}, {0x0A00, 16}, {0x0B00, 8}}));
  const Ddr1920 d = Ddr1920Of(1920, 1200, false, false);
  // A slot is 1920 * 1200 + 4096 = 2308096 bytes, 0x233800. 512000000 holds 221 of them and one is
  // kept back; the ring is then 220 * 2308096 = 507781120 bytes, 0x1E442000.
  EXPECT_EQ(d.frames, 220);
  EXPECT_EQ(RowsOf(d.rows, kTargetFpga), (Rows{{0xB600, 220},
                                               {0xB800, 0x3800},
                                               {0xBA00, 0x23},
                                               {0xBC00, 0x2000},
                                               {0xBE00, 0x1E44},
                                               {0x5A00, 0x0400},
                                               {0x5C00, 2250},
                                               {0x5E00, 0}}));
  EXPECT_EQ(RowsOf(Ddr1920Of(1920, 1200, false, true).rows)[0], (Rows::value_type{0xB600, 0}));
  // Deep pixels: twice the slot, an eighth per transfer word.
  const Ddr1920 deep = Ddr1920Of(960, 600, true, false);
  EXPECT_EQ(deep.frames, uint16_t(512000000 / (960 * 600 * 2 + 4096) - 1));
  EXPECT_EQ(RowsOf(deep.rows)[6], (Rows::value_type{0x5C00, (960 * 600 / 8 + 4) / 64}));
}

TEST(Sensor1920Arithmetic, RegionRule) {
  struct Case {
    RoiRect in;
    uint8_t mode;
    RoiRect out;
  };
  // Edges move outward, so columns 17 to 300 become 16 to 304 and nothing asked for is lost. A
  // region under 256 x 32 is widened, and at the far edge the left side gives way: 1920 - 256 =
  // 1664.
  const Case cases[] = {
      {{0, 0, 0, 0}, 0, {0, 0, 1920, 1200}},
      {{0, 0, 0, 0}, 1, {0, 0, 960, 600}},
      {{0, 0, 16, 16}, 0, {0, 0, 256, 32}},
      {{1, 1, 5, 5}, 0, {0, 0, 256, 32}},
      {{17, 5, 300, 63}, 0, {16, 4, 304, 64}},
      {{1900, 1190, 1910, 1198}, 0, {1664, 1168, 1920, 1200}},  // widened toward the room
      {{900, 590, 950, 598}, 1, {704, 568, 960, 600}},
  };
  for (const Case& c : cases) {
    const RoiRect r = AlignRoi1920(c.in, c.mode);
    EXPECT_EQ(r, c.out) << c.in.left << "," << c.in.top << "," << c.in.right << "," << c.in.bottom << " -> " << r.left
                        << "," << r.top << "," << r.right << "," << r.bottom;
  }
}

}  // namespace
}  // namespace ostrel::models::cooled_b
