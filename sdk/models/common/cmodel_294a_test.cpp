// The five colour 0x294A cameras with the processor in the camera (CModel1312, 1324,
// 1300, 1322, 138E): their arithmetic against the cameras' numbers (exposure with a zero
// line length, the long exposure and the frame cap per mode set and margin; the banded
// gain with its fine factor, offset and floor, CModel138E's single code; line lengths;
// transfer blocks; mode tables; the sensor and processor windows; regions by grid and
// minimum width; CModel138E's ISP state and enable), then the driver on all ten records'
// simulated cameras: open (the wrong chip times out, an unreadable version word fails),
// start at every index and depth with the processor set-up in it and frames with the
// 68-byte trailer, exposure, gain, speed, depth, region, the still switch with
// CModel138E's raw-still bypass, sharpening, denoise, thermometer, flush, realtime, stop,
// and the refused steps. The cameras have no frame-rate control: no precise value
// reaches their arithmetic.
#include "models/common/cmodel_294a.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "models/common/pair_sensor_sim_test.h"
#include "models/common/uncooled_sim_test.h"

namespace ostrel::models::onboard_isp {
namespace {

using camsim::OpKind;
using uncooled_a::Timing294a;
using uncooled_a::WindowRow294a;
using Values = std::vector<uint32_t>;

// Packs each register into the high half and its value into the low half, keeping list order, so
// one comparison checks which registers are written, with what and in which sequence. The pair
// 0x300B = 0x07 becomes 0x300B0007.
Values PairsOf(const HwList& list) {
  Values v;
  for (const HwTriple& t : list.triples()) v.push_back(uint32_t(t.reg) << 16 | t.value);
  return v;
}

// Returns the first match. A register that is absent gives 0xFFFFFFFF rather than 0, because 0 is
// a legitimate expected value in these lists (0x30E2 = 0 in the sensor window) and the two cases
// must stay apart.
uint32_t ValueIn(const HwList& list, uint16_t reg) {
  for (const HwTriple& t : list.triples())
    if (t.reg == reg) return t.value;
  return 0xFFFFFFFFu;
}

// Joins a two-register value, low byte at the lower address. With 0x60 and 0x00 this gives 96. If
// either half is missing, the all-ones answer of ValueIn keeps the result far above 16 bits, so it
// can't match an expected window value by accident.
uint32_t Word(const HwList& list, uint16_t low) { return ValueIn(list, low) | ValueIn(list, uint16_t(low + 1)) << 8; }

// The value of `reg` in a table of pairs, or 0xFFFFFFFF.
uint32_t ValueIn(std::span<const uint16_t> pairs, uint16_t reg) {
  // The test on i + 1 keeps the read of the value inside the table and makes an empty table fall
  // straight through to the not-found answer.
  for (size_t i = 0; i + 1 < pairs.size(); i += 2)
    if (pairs[i] == reg) return pairs[i + 1];
  return 0xFFFFFFFFu;
}

// ---- Arithmetic -------------------------------------------------------------------------

TEST(CModel294aArithmetic, ExposureByModeSetAndMargin) {
  // The frame length is the larger of V0 and lines + margin, and the shutter is the frame length
  // less the lines. With 46 lines in a full readout, 5716 - 46 = 5670. At 1500 lines in mode 1,
  // 1508 beats V0 = 1504 and the shutter equals the margin, 8; CModel138E gets 1512 and 12 from
  // the same input.
  const struct {
    const char* name;
    const RowCModel294a& row;
    uint32_t t, l;
    uint8_t index;
    uint32_t h;
    // In order: exposure lines, frame length, shutter and the long-exposure flag. Near the limit
    // the shutter is the margin and not a difference: 0xFFF7 lines give a frame of 0xFFFF, which
    // would leave 8, yet 12 is expected. One line fewer is still uncapped at 0x10002, so the frame
    // length can need more than 16 bits.
    Timing294a want;
  } cases[] = {
      // (54 t + L / 2) / L: 54585 / 1170 = 46 lines.
      {"eight modes, full: V0 = H + 100, margin 12", kCModel1322, 1000, 1170, 0, 5616, {46, 5716, 5670, false}},
      {"2 x 2: V0 = H / 2 + 100", kCModel1322, 1000, 1170, 1, 2808, {46, 1504, 1458, false}},
      {"mode 6: V0 = 1200", kCModel1300, 1000, 1170, 6, 1080, {46, 1200, 1154, false}},
      // L = 54 makes lines = t.
      {"mode 1, margin 8: V = lines + 8", kCModel1322, 1500, 54, 1, 2808, {1500, 1508, 8, false}},
      {"CModel138E: margin 12 in every mode", kCModel138E, 1500, 54, 1, 2808, {1500, 1512, 12, false}},
      {"one line short of V0 - 12", kCModel1322, 5703, 54, 4, 5616, {5703, 5716, 13, false}},
      {"three modes, full: H + 100", kCModel1312, 1000, 54, 0, 5600, {1000, 5700, 4700, false}},
      {"three modes, 2 x 2: H / 2 + 100", kCModel1324, 1000, 54, 1, 2784, {1000, 1492, 492, false}},
      {"three modes, third: H + 100, margin 8", kCModel1312, 1493, 54, 2, 1400, {1493, 1501, 8, false}},
      {"0xFFF6 lines", kCModel1322, 0xFFF6, 54, 0, 5616, {0xFFF6, 0x10002, 12, false}},
      {"0xFFF7 lines: V capped", kCModel1322, 0xFFF7, 54, 0, 5616, {0xFFF7, 0xFFFF, 12, false}},
      {"0xFFFF lines", kCModel1300, 0xFFFF, 54, 1, 2808, {0xFFFF, 0xFFFF, 8, false}},
      {"past 0xFFFF: V = lines / 1000", kCModel1322, 70000, 54, 0, 5616, {70000, 70, 12, true}},
      {"past 0xFFFF, three modes", kCModel1324, 0x10000, 54, 1, 2784, {0x10000, 65, 8, true}},
      {"rounded to the nearest line", kCModel1322, 1000, 2401, 0, 5616, {22, 5716, 5694, false}},  // 22.49
      {"0 us: 4 lines", kCModel1322, 0, 2340, 0, 5616, {4, 5716, 5712, false}},
      {"line length 0: 4 lines, no division", kCModel1322, 100000, 0, 0, 5616, {4, 5716, 5712, false}},
      {"line length 0, three modes", kCModel1312, 100000, 0, 1, 2800, {4, 1500, 1496, false}},
      {"line length 0, CModel138E mode 6", kCModel138E, 100000, 0, 6, 1080, {4, 1200, 1196, false}},
      {"lines past 32 bits count as 0", kCModel1300, 0xFFFFFFFFu, 1, 0, 5616, {4, 5716, 5712, false}},
  };
  // The rows sit on both sides of each switch: 5703 lines stay on V0 with a shutter of 13, and
  // 0xFFFF lines stay on the normal path while 0x10000 takes the long one. A change to a
  // comparison in the arithmetic should show up as one named row.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ExposureCModel294a(c.row, c.t, c.l, c.index, c.h), c.want);
  }
  // The long exposure's pair and V in the sensor's nine pairs.
  EXPECT_EQ(PairsOf(uncooled_a::ExposureList294a(ExposureCModel294a(kCModel1322, 70000, 54, 0, 5616))),
            (Values{0x302B0001, 0x302C000C, 0x302D0000, 0x300E00E7, 0x300F0003, 0x30A90046, 0x30AA0000, 0x30AB0000,
                    0x302B0000}));
}

// Each band takes another factor of two out of x before the code is computed, and the code is
// truncated. For 2500 % x = 25, band 1 leaves 12.5 and 2048 - 163.84 gives 1884. For 4000 % band 2
// leaves 10, and for 8000 % band 3 leaves 10 as well, so both have code 1843.
TEST(CModel294aArithmetic, BandedGainWithFineFactorOffsetAndFloor) {
  const struct {
    const char* name;
    const RowCModel294a& row;
    uint32_t gain;
    uint8_t index;
    bool usb3;
    uint16_t level;
    bool deep;
    // In order: code, band, offset and fine flag. The offset is stepped because of the truncation:
    // at 1000 % 24 x 900 / 4000 = 5.4 becomes 5, times 4 is 20; at 8000 % 47.4 becomes 47 and
    // gives 188.
    GainCModel294a want;
  } cases[] = {
      {"100 % in mode 0", kCModel1322, 100, 0, true, 2, false, {0, 0, 0, 1}},
      {"1000 %, USB 3, level 2, 8 bits: offset 20", kCModel1322, 1000, 0, true, 2, false, {1843, 0, 20, 1}},
      {"the same on USB 2: no offset", kCModel1322, 1000, 0, false, 2, false, {1843, 0, 0, 1}},
      {"level 1: no offset", kCModel1300, 1000, 2, true, 1, false, {1843, 0, 0, 1}},
      {"deep: no offset", kCModel1300, 1000, 4, true, 2, true, {1843, 0, 0, 1}},
      {"100 % in mode 1: x = 1.115", kCModel1322, 100, 1, true, 2, false, {211, 0, 0, 0}},
      {"1000 % in mode 1: x = 11.15, no offset", kCModel1300, 1000, 1, true, 2, false, {1864, 0, 0, 0}},
      {"mode 6 at 100 %", kCModel1300, 100, 6, true, 2, false, {211, 0, 0, 0}},
      {"2500 %: band 1", kCModel1322, 2500, 0, false, 0, false, {1884, 1, 0, 1}},
      {"3999 %: band 1", kCModel1322, 3999, 0, false, 0, false, {1945, 1, 0, 1}},
      {"4000 %: band 2", kCModel1322, 4000, 0, false, 0, false, {1843, 2, 0, 1}},
      {"8000 %: band 3", kCModel1322, 8000, 2, true, 2, false, {1843, 3, 188, 1}},
      {"three modes: fine only in mode 0", kCModel1312, 100, 2, true, 2, false, {211, 0, 0, 0}},
      {"three modes, mode 0", kCModel1324, 1000, 0, true, 2, false, {1843, 0, 20, 1}},
      {"below 100 %: taken as 100 %", kCModel1322, 50, 0, true, 2, false, {0, 0, 0, 1}},
      {"0 %: no division by 0", kCModel1322, 0, 1, true, 2, false, {211, 0, 0, 0}},
  };
  // The 3999 % row guards both the band edge and the truncation: x = 39.99 is still band 1, 19.995
  // is left, and 1945.57 must become 1945, not 1946.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BandedGainCModel294a(c.row, c.gain, c.index, c.usb3, c.level, c.deep), c.want);
  }
  // The code is split low byte first: 1843 is 0x0733, so 0x300A takes 0x33 and 0x300B takes 0x07.
  // The offset 20 appears as 0x14. The two writes of 0x302B enclose all the others.
  EXPECT_EQ(PairsOf(GainListCModel294a(kCModel1322, 1000, 0, true, 2, false)),
            (Values{0x302B0001, 0x300A0033, 0x300B0007, 0x30120000, 0x30420014, 0x30920001, 0x302B0000}));
  // CModel138E: (1 - 100 / g) x 2048 in four pairs, the fine flag left to the mode table.
  EXPECT_EQ(PairsOf(GainListCModel294a(kCModel138E, 200, 1, true, 2, false)),
            (Values{0x302B0001, 0x300A0000, 0x300B0004, 0x302B0000}));
  // A gain of 0 would divide by zero in 1 - 100 / g, so it has to come out as code 0, the same as
  // 100 %. For comparison, the 200 % case above gives 0.5 x 2048 = 1024, or 0x0400.
  EXPECT_EQ(PairsOf(GainListCModel294a(kCModel138E, 0, 0, true, 2, false)),
            (Values{0x302B0001, 0x300A0000, 0x300B0000, 0x302B0000}));
}

// The length depends on level, link, readout and depth together. At level 0 on USB 3 the full
// readout takes 4000 clocks in 8 bits and 8000 in deep mode. The rows with index 9 on an
// eight-mode member and index 5 on a three-mode one show that an index past the modes still yields
// a usable, non-zero length.
TEST(CModel294aArithmetic, LineLengthsAndTransferBlocks) {
  const struct {
    const RowCModel294a& row;
    uint16_t level;
    bool usb3;
    uint8_t index;
    bool deep;
    uint32_t want;
  } lines[] = {
      {kCModel1322, 0, true, 0, true, 8000},    {kCModel1322, 0, true, 0, false, 4000},
      {kCModel1300, 0, false, 5, true, 52800},  {kCModel1322, 1, true, 6, true, 958},
      {kCModel1322, 1, false, 3, false, 14640}, {kCModel138E, 2, false, 2, true, 21000},
      {kCModel1322, 2, false, 7, false, 1120},  {kCModel1322, 2, true, 9, false, 520},
      {kCModel1312, 0, true, 0, true, 8000},    {kCModel1312, 0, true, 2, true, 2400},
      {kCModel1324, 2, false, 2, false, 12000}, {kCModel1324, 1, true, 1, true, 3192},
      {kCModel1312, 0, false, 0, true, 60000},  {kCModel1312, 1, false, 5, true, 15960},
      {kCModel1322, 3, true, 0, true, 736},     {kCModel1312, 9, false, 1, false, 736},
  };
  // The trace message rebuilds the case from its inputs, since these rows carry no name of their
  // own.
  for (const auto& c : lines) {
    SCOPED_TRACE(::testing::Message() << c.row.frame.label << " level " << c.level << (c.usb3 ? " USB 3" : " USB 2")
                                      << " index " << int(c.index) << (c.deep ? " deep" : ""));
    EXPECT_EQ(LineLengthCModel294a(c.row, c.level, c.usb3, c.index, c.deep), c.want);
  }
  // The block size follows the generation and not the number of modes: CModel1312 and CModel1324
  // both have three readouts but differ here, as do CModel1300 and CModel1322 with eight.
  EXPECT_EQ(TransferBlockOf(kCModel1312), TransferBlock::k512);
  EXPECT_EQ(TransferBlockOf(kCModel1300), TransferBlock::k512);
  EXPECT_EQ(TransferBlockOf(kCModel1324), TransferBlock::k1024);
  EXPECT_EQ(TransferBlockOf(kCModel1322), TransferBlock::k1024);
  EXPECT_EQ(TransferBlockOf(kCModel138E), TransferBlock::k1024);
}

TEST(CModel294aArithmetic, ModeAndStartUpTables) {
  const struct {
    const RowCModel294a& row;
    uint8_t index;
    // Counted in register and value pairs; the span itself holds twice as many words.
    size_t pairs;
    // The first four values belong to the registers that open each table, in this order. The last
    // uses 0xFFFF as a marker for a table that does not contain 0x3ED1, as in modes 6 and 7.
    uint16_t r3004, r3005, r3006, r3007, r3ed1;
  } tables[] = {
      {kCModel1322, 0, 56, 0x1C, 0x06, 0x00, 0xA7, 0x20}, {kCModel1322, 1, 24, 0x00, 0x06, 0x00, 0xA0, 0x10},
      {kCModel1322, 2, 56, 0x1C, 0x06, 0x02, 0xA7, 0x1E}, {kCModel1300, 3, 35, 0x00, 0x06, 0x02, 0xA0, 0x1E},
      {kCModel138E, 4, 71, 0x1C, 0x06, 0x00, 0xA7, 0x20}, {kCModel1322, 5, 35, 0x01, 0x06, 0x00, 0xA0, 0x1E},
      {kCModel1300, 6, 33, 0x0A, 0x26, 0x00, 0xA1, 0xFFFF}, {kCModel1322, 7, 33, 0x4F, 0x35, 0x00, 0xA0, 0xFFFF},
      {kCModel1312, 0, 56, 0x1C, 0x06, 0x00, 0xA7, 0x20}, {kCModel1312, 1, 24, 0x00, 0x06, 0x00, 0xA0, 0x10},
      {kCModel1324, 2, 24, 0x00, 0x06, 0x00, 0xA0, 0x10},  // the third square readout runs T1
  };
  for (const auto& c : tables) {
    SCOPED_TRACE(::testing::Message() << c.row.frame.label << " index " << int(c.index));
    const std::span<const uint16_t> t = ModeTableCModel294a(c.row, c.index);
    // Has to stop the test on a mismatch, because the next check indexes the first eight words
    // directly and an empty span would be read out of bounds.
    ASSERT_EQ(t.size(), 2 * c.pairs);
    EXPECT_EQ((Values{t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7]}),
              (Values{0x3004, c.r3004, 0x3005, c.r3005, 0x3006, c.r3006, 0x3007, c.r3007}));
    // Turns the 16-bit marker of the case table into the 32-bit not-found answer of ValueIn;
    // without this the modes 6 and 7 rows would compare 0xFFFF with 0xFFFFFFFF and fail.
    EXPECT_EQ(ValueIn(t, 0x3ED1), uint32_t(c.r3ed1 == 0xFFFF ? 0xFFFFFFFFu : c.r3ed1));
    // Placeholders stay clear of the registers the driver writes itself.
    for (size_t i = 0; i < t.size(); i += 2) EXPECT_FALSE(t[i] == 0x3092 || t[i] == 0x35E5 || t[i] == 0x3A43) << i;
  }
  // The first index past the modes is the one tested, 3 and 8, so an off-by-one in the bound is
  // caught. Index 3 is valid on the eight-mode members, which shows that the bound comes from the
  // row.
  EXPECT_TRUE(ModeTableCModel294a(kCModel1312, 3).empty());
  EXPECT_TRUE(ModeTableCModel294a(kCModel1322, 8).empty());
  // The rows the windows and modes depend on.
  const std::span<const uint16_t> t0 = ModeTableCModel294a(kCModel1322, 0);
  EXPECT_EQ((Values{ValueIn(t0, 0x3052), ValueIn(t0, 0x3066), ValueIn(t0, 0x3087), ValueIn(t0, 0x3ED0)}),
            (Values{0xEE, 0x64, 0x00, 0xF0}));
  // Mode 2 has as many pairs as mode 0, but 0x3ED0 is 0x00 here and 0xF0 there, so the two tables
  // can't be swapped for each other.
  EXPECT_EQ(ValueIn(ModeTableCModel294a(kCModel1322, 2), 0x3ED0), 0x00u);
  const std::span<const uint16_t> t4 = ModeTableCModel294a(kCModel1322, 4);
  // Read as low and high bytes these are 0x111C and 0x10FC, which differ by the 0x20 held in
  // 0x312F. The window cases below keep the same relation between the three.
  EXPECT_EQ((Values{ValueIn(t4, 0x312F), ValueIn(t4, 0x3130), ValueIn(t4, 0x3131), ValueIn(t4, 0x3132),
                    ValueIn(t4, 0x3133)}),
            (Values{0x20, 0x1C, 0x11, 0xFC, 0x10}));
  // T5 is T3 with four values changed.
  const std::span<const uint16_t> t3 = ModeTableCModel294a(kCModel1322, 3), t5 = ModeTableCModel294a(kCModel1322, 5);
  // Counts the differing values while requiring the same registers in the same order. Two of the
  // four are visible in the case table: 0x3004 goes from 0 to 1 and 0x3006 from 2 to 0.
  size_t changed = 0;
  for (size_t i = 0; i < t3.size(); i += 2) {
    EXPECT_EQ(t3[i], t5[i]);
    changed += t3[i + 1] != t5[i + 1];
  }
  EXPECT_EQ(changed, 4u);
  EXPECT_EQ((Values{ValueIn(t5, 0x3080), ValueIn(t5, 0x3600)}), (Values{0x01, 0x7D}));
  const std::span<const uint16_t> t6 = ModeTableCModel294a(kCModel1322, 6), t7 = ModeTableCModel294a(kCModel1322, 7);
  // These two modes get no sensor window list, so what their tables put in 0x30E2 and 0x3130 stays
  // in the sensor. In the other modes the window list later writes both, with 0x30E2 as 0.
  EXPECT_EQ((Values{ValueIn(t6, 0x30E2), ValueIn(t6, 0x3130), ValueIn(t7, 0x30E2), ValueIn(t7, 0x3130)}),
            (Values{0x03, 0x4C, 0x05, 0xE4}));
  // The start-up table: 205 pairs, 820 bytes, its head and its end.
  const std::span<const uint16_t> s = SetUpListCModel294a();
  // 410 words are 205 pairs. The check must be fatal, since the end of the table is read by fixed
  // positions below: words 402 and 403 are pair 201 and words 408 and 409 are the last pair.
  ASSERT_EQ(s.size(), 410u);
  EXPECT_EQ((Values{s[0], s[1], s[4], s[5], s[20], s[21]}), (Values{0x3047, 0x01, 0x304F, 0x2A, 0x308C, 0x61}));
  EXPECT_EQ((Values{s[402], s[403], s[408], s[409]}), (Values{0x3EF6, 0x00, 0x3EFC, 0x10}));
}

// CModel1322 mode 1 traced: the start is 96 + 48 = 144, the top is 40 / 4 + 1 = 11 and the rows
// cut away are (2808 - 500) / 4 = 577. Full readouts count rows in eights without the 1:
// CModel138E mode 4 has 80 / 8 = 10 and (4320 - 2000) / 8 = 290.
TEST(CModel294aArithmetic, SensorAndProcessorWindows) {
  const struct {
    const char* name;
    const RowCModel294a& row;
    uint8_t index;
    // The size and position are in pixels of the readout, with x already measured from the right
    // edge. In mode 2 of the three-mode members the sensor gets all four doubled: 600 x 400 at 24,
    // 20 is laid out as 1200 x 800 at 48, 40, hence a top of 40 / 4 + 1 = 11 and (2784 - 800) / 4
    // = 496.
    uint32_t w, h, x, y;
    // In order, the expected words at 0x3036, 0x3038, 0x30E0 and 0x30DE, the byte at 0x312F, the
    // words at 0x3130 and 0x3132, then the processor's 0xA600 and 0xA800. In each row b is a - k,
    // for example 5694 - 32 = 5662, so the three have to change together.
    uint32_t hs, he, vs, vc, k, a, b, p, q;
  } windows[] = {
      {"CModel1322 mode 0, whole frame", kCModel1322, 0, 8176, 5616, 0, 0, 96, 8360, 0, 0, 0x20, 5694, 5662, 13, 31},
      {"CModel1300 mode 0: its own offsets", kCModel1300, 0, 8176, 5616, 0, 0, 96, 8360, 0, 0, 0x20, 5694, 5662, 19,
       3},
      {"CModel138E mode 4", kCModel138E, 4, 4000, 2000, 96, 80, 192, 4272, 10, 290, 0x20, 2048, 2016, 17, 31},
      {"CModel1300 mode 5", kCModel1300, 5, 4096, 2160, 0, 0, 48, 4224, 0, 0, 0x08, 2184, 2176, 9, 10},
      {"CModel1322 mode 1: top / 4 + 1", kCModel1322, 1, 1000, 500, 96, 40, 144, 1232, 11, 577, 0x08, 524, 516, 7, 16},
      {"CModel1300 mode 3", kCModel1300, 3, 3704, 2778, 0, 0, 48, 3840, 0, 0, 0x10, 2810, 2794, 7, 4},
      {"CModel1312 mode 0", kCModel1312, 0, 5600, 5600, 0, 0, 1384, 7072, 0, 0, 0x20, 5648, 5616, 15, 3},
      {"CModel1324 mode 0", kCModel1324, 0, 5568, 5568, 0, 0, 1304, 6960, 0, 0, 0x20, 5616, 5584, 10, 31},
      {"CModel1324 mode 1", kCModel1324, 1, 1000, 500, 96, 40, 744, 1832, 11, 571, 0x08, 554, 546, 5, 16},
      {"CModel1312 mode 2: the sensor at twice the size", kCModel1312, 2, 1400, 1400, 0, 0, 692, 3580, 1, 0, 0x08,
       2854, 2846, 1, 4},
      {"CModel1324 mode 2", kCModel1324, 2, 600, 400, 24, 20, 696, 1984, 11, 496, 0x08, 854, 846, 1, 8},
  };
  for (const auto& c : windows) {
    SCOPED_TRACE(c.name);
    const HwList s = SensorWindowCModel294a(c.row, c.index, c.w, c.h, c.x, c.y);
    // Fatal because position 16 is read next. The four positions checked there pin the order of
    // the list, which a lookup by register would not notice.
    ASSERT_EQ(s.triples().size(), 17u);
    EXPECT_EQ((Values{s.triples()[0].reg, s.triples()[6].reg, s.triples()[11].reg, s.triples()[16].reg}),
              (Values{0x3034, 0x30DD, 0x30E2, 0x3133}));
    EXPECT_EQ((Values{ValueIn(s, 0x30DD), ValueIn(s, 0x30E2)}), (Values{1, 0}));
    EXPECT_EQ(Word(s, 0x3036), c.hs);
    EXPECT_EQ(Word(s, 0x3038), c.he);
    EXPECT_EQ(Word(s, 0x30E0), c.vs);
    EXPECT_EQ(Word(s, 0x30DE), c.vc);
    EXPECT_EQ(ValueIn(s, 0x312F), c.k);
    EXPECT_EQ(Word(s, 0x3130), c.a);
    EXPECT_EQ(Word(s, 0x3132), c.b);
    // The processor receives the region's own size even where the sensor is given twice as much:
    // for the CModel1324 mode 2 row the words are 600 / 4 = 150 and 400. The width goes out in
    // units of four pixels, the height in rows.
    EXPECT_EQ(PairsOf(CameraWindowCModel294a(c.row, c.index, c.w, c.h, c.x, c.y)),
              (Values{0xA2000000 | c.w / 4, 0xA4000000 | c.h, 0xA6000000 | c.p, 0xA8000000 | c.q}));
  }
  // Modes 6 and 7: the processor alone crops, from x / 4 and the top.
  const struct {
    const RowCModel294a& row;
    uint8_t index;
    // The expected 0xA600 is x / 4 plus an offset that depends on the member and the mode: 512 / 4
    // = 128, plus 3, 2 or 1 in these rows. The vertical word is the same for all of them, 100 + 8
    // = 108 = 0x6C.
    uint32_t p;
  } crops[] = {{kCModel1300, 6, 131}, {kCModel1322, 6, 130}, {kCModel1300, 7, 130}, {kCModel138E, 7, 129}};
  for (const auto& c : crops) {
    SCOPED_TRACE(::testing::Message() << c.row.frame.label << " mode " << int(c.index));
    EXPECT_TRUE(SensorWindowCModel294a(c.row, c.index, 1024, 512, 512, 100).triples().empty());
    EXPECT_EQ(PairsOf(CameraWindowCModel294a(c.row, c.index, 1024, 512, 512, 100)),
              (Values{0xA2000100, 0xA4000200, 0xA6000000 | c.p, 0xA800006C}));
  }
  // An index past the member's modes gives empty lists instead of reading beyond the row's window
  // entries. Both lists are tried, and 3 and 8 are again the first invalid values.
  EXPECT_TRUE(SensorWindowCModel294a(kCModel1312, 3, 1400, 1400, 0, 0).triples().empty());
  EXPECT_TRUE(CameraWindowCModel294a(kCModel1324, 3, 1400, 1400, 0, 0).triples().empty());
  EXPECT_TRUE(CameraWindowCModel294a(kCModel1322, 8, 1400, 1400, 0, 0).triples().empty());
}

// The left edge is rounded down and the right edge up on the grid, so the region asked for stays
// covered: 36 to 500 becomes 32 to 512 on a grid of 16, 24 to 504 on 24 and 0 to 576 on 96.
TEST(CModel294aArithmetic, RegionsByGridAndMinimumWidth) {
  const struct {
    const char* name;
    const RowCModel294a& row;
    uint8_t index;
    RoiRect in;
    int32_t w, h;
    // The minimum size comes after the grid. CModel1312 turns 30 to 60 into 24 to 72, which is 48
    // wide, and then extends the right edge to 144 to reach 120. On CModel1324 the result is 160
    // wide although its grid is 96, so a width need not be a multiple of the grid.
    RoiRect want;
  } cases[] = {
      {"all zero: the whole frame", kCModel1322, 0, {0, 0, 0, 0}, 8176, 5616, {0, 0, 8176, 5616}},
      {"40 wide at the left grows right", kCModel1322, 0, {0, 0, 40, 64}, 8176, 5616, {0, 0, 96, 64}},
      {"40 wide at the right edge grows left", kCModel1322, 0, {8136, 0, 8176, 64}, 8176, 5616,
       {8080, 0, 8176, 64}},
      {"10 rows at the bottom grow upward", kCModel1322, 0, {0, 5606, 96, 5616}, 8176, 5616, {0, 5552, 96, 5616}},
      {"CModel1322 mode 4: grid 16", kCModel1322, 4, {36, 2, 500, 100}, 8176, 4320, {32, 0, 512, 100}},
      {"CModel1322 mode 1: grid 96", kCModel1322, 1, {36, 2, 500, 100}, 4080, 2808, {0, 0, 576, 100}},
      {"CModel1300 mode 4: grid 24", kCModel1300, 4, {36, 2, 500, 100}, 8176, 4320, {24, 0, 504, 100}},
      {"CModel1300 mode 6: grid 8", kCModel1300, 6, {36, 2, 500, 100}, 2048, 1080, {32, 0, 504, 100}},
      {"CModel1300: at least 120 wide", kCModel1300, 0, {0, 0, 50, 64}, 8176, 5616, {0, 0, 120, 64}},
      {"CModel1312: grid 24, at least 120", kCModel1312, 2, {30, 8, 60, 72}, 1400, 1400, {24, 8, 144, 72}},
      {"CModel1324: grid 96, at least 160", kCModel1324, 0, {0, 0, 50, 64}, 5568, 5568, {0, 0, 160, 64}},
      {"CModel138E mode 7: grid 16", kCModel138E, 7, {20, 20, 100, 100}, 1344, 720, {16, 20, 112, 100}},
  };
  // Growth follows the free space: at the right edge 8136 moves left to 8080, and at the bottom
  // 5606 moves up to 5552, so the enlarged region never leaves the frame.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uncooled_a::testing::ExpectRect(AlignRoiCModel294a(c.row, c.in, c.index, c.w, c.h), c.want);
  }
}

// Version words 0x0103-0x0FFF carry one zero offset pair; the processor runs only in
// the full readouts and there as the rule says.
TEST(CModel294aArithmetic, IspStateAndEnableOfCModel138E) {
  const struct {
    uint16_t version;
    // Counts values, not pairs, so one offset pair is 2. The version words are the last one
    // outside and the first one inside at each end of the range.
    uint16_t count;
  } states[] = {{0x0000, 0}, {0x0102, 0}, {0x0103, 2}, {0x0300, 2}, {0x0FFF, 2}, {0x1000, 0}, {0xFFFF, 0}};
  for (const auto& c : states) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.version);
    // The two values are 0 with and without a state, so the count is all that tells the cases
    // apart. Code that decided by looking for a non-zero value would miss this state.
    const IspStateList s = IspStateCModel138E(c.version);
    EXPECT_EQ(s.count, c.count);
    EXPECT_EQ(IspStateInUse(s), c.count != 0);
    EXPECT_EQ((Values{s.values[0], s.values[1]}), (Values{0, 0}));
  }
  IspStateList top{};
  top.count = 0x8000;  // the top bit alone is no state
  EXPECT_FALSE(IspStateInUse(top));
  // The readout and the rule must both agree: a rule of 1 can't enable the processor in modes 1,
  // 3, 5, 6 and 7, and a rule of 0 keeps it off in all eight.
  for (uint8_t index = 0; index < 8; ++index) {
    const bool full = index == 0 || index == 2 || index == 4;
    EXPECT_EQ(IspEnableCModel138E(kCModel138E, index, 1), full ? 1u : 0u) << int(index);
    EXPECT_EQ(IspEnableCModel138E(kCModel138E, index, 0), 0u) << int(index);
  }
}

// ---- Driver on the simulated cameras -------------------------------------------------------

using Record = testing::PairRecord<RowCModel294a>;
// The columns are the test name, the record's position in Models(), the model string, the row and
// the link. The positions are fixed numbers, so inserting a record ahead of these shifts them; the
// family and product id checks of the open test then fail.
const Record kRecords[] = {
    {"CModel1312_M1312", 398, "SIM-M1312", &kCModel1312, true},
    {"CModel1312_M1312_USB2", 399, "SIM-M1312-USB2", &kCModel1312, false},
    {"CModel1324_M1324", 400, "SIM-M1324", &kCModel1324, true},
    {"CModel1324_M1324_USB2", 401, "SIM-M1324-USB2", &kCModel1324, false},
    {"CModel1300_M1300", 402, "SIM-M1300", &kCModel1300, true},
    {"CModel1300_M1300_USB2", 403, "SIM-M1300-USB2", &kCModel1300, false},
    {"CModel1322_M1322", 404, "SIM-M1322", &kCModel1322, true},
    {"CModel1322_M1322_USB2", 405, "SIM-M1322-USB2", &kCModel1322, false},
    {"CModel138E_M138E", 406, "SIM-M138E", &kCModel138E, true},
    {"CModel138E_M138E_USB2", 407, "SIM-M138E-USB2", &kCModel138E, false},
};

class CModel294aDriverTest : public testing::PairSensorSimTest<CModel294a, RowCModel294a> {
 protected:
  // The frame length spans three registers, low byte first, because it can pass 16 bits (0x10002
  // in the exposure cases). The shutter and the line length below need two.
  uint32_t Frame() const { return I2c(0x30A9) | I2c(0x30AA) << 8 | I2c(0x30AB) << 16; }
  uint32_t Shutter() const { return I2c(0x302C) | I2c(0x302D) << 8; }
  uint32_t Line() const { return I2c(0x3084) | I2c(0x3085) << 8; }
  // The expected sizes come from the model record and not from the driver's row, so a disagreement
  // between the two shows up in the start and region tests.
  const OstrelResolution& Size(uint8_t index) const { return Models().at(P().record)->info.res[index]; }
  bool Full(uint8_t index) const { return FullReadoutCModel294a(R(), index); }
};

TEST_P(CModel294aDriverTest, OpensOnTheChipIdWithTheVersionWord) {
  CModel294a& d = OpenRecord();
  ExpectTheOpen(d);
  // Skipping six characters removes the leading CModel, so the label CModel1312 has to belong to
  // the family M1312.
  EXPECT_EQ(Models().at(P().record)->family, "M" + std::string(R().frame.label.substr(6)));
  // The row holds one product id per link, USB 3 first and USB 2 second.
  EXPECT_EQ(R().frame.pids[P().usb3 ? 0 : 1], Models().at(P().record)->pid0);
  EXPECT_EQ(d.feature_level(), 56);
  // The USB base's word is the version byte's 0x20000; CModel138E adds reload,
  // sharpening and denoise; 1324 and 1322 add sharpening and denoise from 0x0600 on.
  EXPECT_EQ(d.GetCaps(), R().own_processor ? 0x20029u : 0x20000u);
  EXPECT_EQ(d.GetIspState().count, R().own_processor ? 2u : 0u);
  // Before the first start no line length has been computed and no window set, so the members hold
  // the initial 2320 clocks and the row's window. Exposure arithmetic that runs this early
  // therefore has no zero to divide by.
  EXPECT_EQ(d.line_length(), kInitialLineCModel294a);
  EXPECT_EQ(d.window_width(), R().window_w);
  EXPECT_EQ(d.window_height(), R().window_h);
  EXPECT_TRUE(Writes(0).empty());
  Unplug();
  // The same record opened again with a later version word shows that the added capability bits
  // depend on the camera's firmware version as well as on the model.
  CModel294a& later = OpenWithVersion(P().record, P().model, R(), 0x0600);
  EXPECT_EQ(later.GetCaps(), 0x20000u | R().caps_bits);
  Unplug();
  // The code is the HRESULT form of Win32 error 31, a general device failure. After it 0xFEFF must
  // not have been read and the sensor must not have been written, so a wrong chip ends the open
  // before anything else is touched.
  EXPECT_EQ(OpenWithChipId(P().record, P().model, R(), 0x492A, 0xFFFF), HRESULT(0x8007001F));
  EXPECT_EQ(Reads(0, 0xFEFF), 0u);
  EXPECT_TRUE(Writes(0, camsim::Space::kSonyI2c).empty());
  Unplug();
  ExpectAnUnreadableVersionWordFailsTheOpen();
}

TEST_P(CModel294aDriverTest, StartsAtEveryIndexAndDepthWithTheProcessorSetUp) {
  for (uint8_t index = 0; index < R().modes; ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      SCOPED_TRACE(::testing::Message() << "index " << int(index) << ", format " << int(format));
      const bool deep = format != 0;
      // Each pass works on a newly opened camera, unplugged at the end, so searching the trace
      // from position 0 sees exactly one start.
      CModel294a& d = Started(index, format);
      const OstrelResolution& s = Size(index);
      EXPECT_EQ(ValuesOf(0, 0xFC00), Values{1});  // white balance and matrix on first
      EXPECT_EQ(ValuesOf(0, 0xF800), Values{1});
      EXPECT_EQ(ValuesOf(0, 0x2000), Values{index});
      EXPECT_EQ(ValuesOf(0, 0x0200), Values{deep ? 1u : 0u});
      // Compared as a whole sequence, since the final 0x00 alone would not show that the three
      // steps before it were made.
      EXPECT_EQ(SensorWrites(0, 0x3000), (Values{0x13, 0x12, 0x02, 0x00}));
      EXPECT_EQ(I2c(0x31E8), 0x20u);
      EXPECT_EQ(I2c(0x304F), 0x2Au);
      EXPECT_EQ(I2c(0x3EFC), 0x10u);
      const std::span<const uint16_t> table = ModeTableCModel294a(R(), index);
      // Words 3 and 7 of a mode table are the values of its second and fourth pairs, 0x3005 and
      // 0x3007. Finding them in the sensor shows that the table of this index was sent and that
      // nothing later in the start overwrote them.
      EXPECT_EQ(I2c(0x3005), table[3]);
      EXPECT_EQ(I2c(0x3007), table[7]);
      // 0x30 is the standby value, which the stop writes again below, and 0x20 lets the sensor
      // run. The order matters: the sensor is configured in standby and released afterwards.
      EXPECT_EQ(SensorWrites(0, 0x3033), (Values{0x30, 0x20}));
      EXPECT_EQ(I2c(0x3017), 0xA8u);
      // CModel138E's mode table carries 0x3092 and its standby clears 0x3042; the
      // others' gain writes both.
      EXPECT_EQ(I2c(0x3092), Full(index) ? 1u : 0u);
      if (R().own_processor) {
        EXPECT_EQ(SensorWrites(0, 0x3042), Values{0});
      }
      EXPECT_EQ(Reg(0xA200), s.width / 4);
      EXPECT_EQ(Reg(0xA400), s.height);
      EXPECT_EQ(d.window_height(), s.height);
      // The level is taken from the driver because the start applies whatever speed is stored
      // there. Using a constant here would tie the test to one default level.
      const uint32_t l = LineLengthCModel294a(R(), d.m_speed, P().usb3, index, deep);
      EXPECT_EQ(Line(), l);
      EXPECT_EQ(ValuesOf(0, 0x8000).empty(), !R().line_to_camera);
      if (R().line_to_camera) {
        EXPECT_EQ(Reg(0x8000), l);
      }
      EXPECT_EQ(Reg(0x1E00), R().second_generation ? 9000u : 6000u);
      // The processor after the stream: IspInit, 0xBE00 on the second generation, 0xEE00.
      const auto last = LastWrites(R().second_generation ? 6 : 5);
      ASSERT_FALSE(last.empty());
      const uint32_t enable = R().own_processor ? (Full(index) ? 1 : 0) : 1;
      const uint32_t demosaic = R().own_processor ? 2 : R().codes.demosaic;  // version 0x0300: an ISP state
      EXPECT_EQ(last[0], (std::pair<uint32_t, uint32_t>{0xF200, enable}));
      EXPECT_EQ(last[1], (std::pair<uint32_t, uint32_t>{0xFA00, 1}));
      EXPECT_EQ(last[2], (std::pair<uint32_t, uint32_t>{0xF400, R().codes.bayer}));
      EXPECT_EQ(last[3], (std::pair<uint32_t, uint32_t>{0xF600, demosaic}));
      if (R().second_generation) {
        EXPECT_EQ(last[4], (std::pair<uint32_t, uint32_t>{0xBE00, 14}));
      }
      EXPECT_EQ(last.back(), (std::pair<uint32_t, uint32_t>{0xEE00, 1}));
      ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
      // The expectation reuses the pure function, whose numbers are checked above. What is tested
      // here is that the driver feeds it the line length, index and window height left by the
      // start.
      const Timing294a t = ExposureCModel294a(R(), 1000, l, index, s.height);
      EXPECT_EQ(Frame(), t.frame);
      EXPECT_EQ(Shutter(), t.shutter);
      // Deep frames take two bytes a pixel. The 68 is the trailer, which has to be included for
      // the frame boundaries to fall in the right place.
      const std::vector<PlbFrame> frames = ReadFrames(d, 2, s.width, s.height, deep ? 2 : 1, buffer_, 68);
      ASSERT_EQ(frames.size(), 2u);
      EXPECT_EQ(frames[0].info.flag & 0x3u, 0x3u);
      EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);
      EXPECT_GT(frames[1].info.timestamp, frames[0].info.timestamp);
      const size_t mark = cam->trace().Mark();
      d.StopCamera();
      // Stopping is a single sensor write, back to standby, and leaves the camera's registers
      // alone. The processor is set up afresh by the next start.
      EXPECT_EQ(SensorWrites(mark, 0x3033), Values{0x30});
      EXPECT_TRUE(Writes(mark).empty());
      EXPECT_EQ(Unknown(), 0u);
      Unplug();
    }
  }
}

TEST_P(CModel294aDriverTest, ExposureGainAndSpeed) {
  CModel294a& d = Started(0, 0);
  const uint32_t h = R().window_h;
  ASSERT_EQ(d.SetSpeed(0, true), S_OK);
  EXPECT_EQ(d.line_length(), P().usb3 ? 4000u : 40000u);
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  const Timing294a t = ExposureCModel294a(R(), 1000, d.line_length(), 0, h);
  // At level 0 a millisecond is only a few lines, so V0 decides the frame length. At the faster
  // levels the same time would be more lines.
  EXPECT_EQ(Frame(), h + 100);
  EXPECT_EQ(Shutter(), h + 100 - (P().usb3 ? 14u : 4u));  // 13.5 lines round to 14; USB 2: 1, raised to 4
  EXPECT_EQ(Shutter(), t.shutter);
  // Past 0xFFFF lines the long-exposure pair and lines / 1000; back again.
  const uint32_t long_t = uint32_t(70000.0 * d.line_length() / 54);
  ASSERT_EQ(d.SetExpoTimeInternal(long_t), S_OK);
  EXPECT_EQ((Values{I2c(0x300E), I2c(0x300F)}), (Values{0xE7, 3}));
  EXPECT_EQ(Frame(), ExposureCModel294a(R(), long_t, d.line_length(), 0, h).lines / 1000);
  // A short exposure has to clear the long-exposure pair, not just leave it out. Otherwise the
  // sensor would keep 0x03E7 from the previous call.
  ASSERT_EQ(d.SetExpoTimeInternal(1000), S_OK);
  EXPECT_EQ((Values{I2c(0x300E), I2c(0x300F)}), (Values{0, 0}));
  // Gain inside the hold; at level 2 on USB 3 in 8 bits the offset follows the gain.
  ASSERT_EQ(d.SetSpeed(2, true), S_OK);
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.SetExpoGainInternal(1000), S_OK);
  EXPECT_EQ(SensorWrites(mark, 0x302B), (Values{1, 0}));
  EXPECT_EQ(I2c(0x300A) | I2c(0x300B) << 8, 1843u);  // x = 10, or (1 - 100 / 1000) x 2048
  if (!R().own_processor) {
    EXPECT_EQ(SensorWrites(mark, 0x3042), Values{P().usb3 ? 20u : 0u});
    EXPECT_EQ(SensorWrites(mark, 0x3092), Values{1});
  } else {
    EXPECT_TRUE(SensorWrites(mark, 0x3042).empty());
    EXPECT_TRUE(SensorWrites(mark, 0x3092).empty());
  }
  // Each level's line length in the sensor, the blocks before it, 0x8000 and 0x1E00
  // after it, and the gain again.
  // 8176 bytes a line: 7 blocks of 1024 and 63 units of 16, or 15 of 512 and 62 units of 8.
  const uint32_t a00 = R().second_generation ? 0x3F07u : 0x3E0Fu;
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3), uint16_t(7)}) {
    SCOPED_TRACE(level);
    mark = cam->trace().Mark();
    ASSERT_EQ(d.SetSpeed(level, true), S_OK);
    EXPECT_EQ(Line(), LineLengthCModel294a(R(), level, P().usb3, 0, false));
    if (level >= 3) {
      EXPECT_EQ(Line(), 736u);
    }
    // The expected word is worked out for a line of 8176 pixels, which the full readout of the
    // eight-mode members has. The three-mode members read narrower lines, so for them just the
    // number of 0x5C00 writes is checked.
    if (R().modes == 8) {
      EXPECT_EQ(ValuesOf(mark, 0x5A00), Values{a00});
    }
    EXPECT_EQ(ValuesOf(mark, 0x5C00).size(), 1u);
    EXPECT_EQ(ValuesOf(mark, 0x8000).size(), R().line_to_camera ? 1u : 0u);
    EXPECT_EQ(ValuesOf(mark, 0x1E00), Values{R().second_generation ? 9000u : 6000u});
    // A speed change writes the gain again because the offset depends on the level as well as on
    // the gain. Without this a change to or from level 2 on USB 3 would leave the old offset in
    // place.
    EXPECT_EQ(SensorWrites(mark, 0x300A).size(), 1u);
  }
  // A refused line-length list is answered; neither 0x8000 nor 0x1E00 follows it.
  camsim::Faults faults;
  // Stalling this request type makes the camera refuse the bulk list that carries the line length.
  // The camera's own timing registers must then stay as they were, so that they never describe a
  // line length the sensor did not take.
  faults.stall_request = 0xDB;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  EXPECT_TRUE(FAILED(d.SetSpeed(0, true)));
  cam->SetFaults({});
  EXPECT_TRUE(ValuesOf(mark, 0x1E00).empty());
  EXPECT_TRUE(ValuesOf(mark, 0x8000).empty());
  EXPECT_EQ(Unknown(), 0u);
}

// Mode 1 reads the gain without the fine factor: 100 % is code 211 on the banded
// members; CModel138E's code is 0.
TEST_P(CModel294aDriverTest, TheBinnedReadoutScalesTheGain) {
  CModel294a& d = Started(1, 0);
  ASSERT_EQ(d.SetExpoGainInternal(100), S_OK);
  EXPECT_EQ(I2c(0x300A) | I2c(0x300B) << 8, R().own_processor ? 0u : 211u);
  // The flag is 0 on all five members but arrives by two routes: CModel138E has it in the mode
  // table, the others write it with the gain.
  EXPECT_EQ(I2c(0x3092), 0u);
  const OstrelResolution& s = Size(1);
  EXPECT_EQ(ReadFrames(d, 1, s.width, s.height, 1, buffer_, 68).size(), 1u);
}

// The depth word, then the speed with force: the deep line length and twice the units.
TEST_P(CModel294aDriverTest, DepthRewritesTheSpeed) {
  CModel294a& d = Started(0, 0);
  // The stored pixel format is what selects the depth. It is set directly here and the call below
  // passes the opposite value, so a driver that trusted its argument would write 0 and fail.
  d.m_pixel_format = 2;
  const size_t mark = cam->trace().Mark();
  d.SetHighBitDepth(false);  // the argument is not looked at
  EXPECT_EQ(ValuesOf(mark, 0x0200), Values{1});
  EXPECT_EQ(Line(), LineLengthCModel294a(R(), d.m_speed, P().usb3, 0, true));
  // The blocks are computed for the whole window at two bytes a pixel. If only the depth word
  // changed, the transfer would still be sized for half the data.
  const HwList blocks = TransferBlocksList(TransferBlockOf(R()), R().window_w, R().window_h, true);
  EXPECT_EQ(ValuesOf(mark, 0x5A00), Values{ValueIn(blocks, 0x5A00)});
  EXPECT_EQ(ValuesOf(mark, 0x5C00), Values{ValueIn(blocks, 0x5C00)});
  // 0x3004 opens each mode table, so its absence from the trace shows that the depth change did
  // not reload the readout.
  EXPECT_TRUE(SensorWrites(mark, 0x3004).empty());  // no mode table
  const OstrelResolution& s = Size(0);
  EXPECT_EQ(ReadFrames(d, 1, s.width, s.height, 2, buffer_, 68).size(), 1u);
}

TEST_P(CModel294aDriverTest, RegionWindowsTheSensorAndTheProcessor) {
  CModel294a& d = Started(0, 0);
  const OstrelResolution& full = Size(0);
  // The all-zero rectangle stands for the whole frame. With x = 0 the horizontal start is just the
  // row's offset, which gives a baseline for the shifted region below.
  d.WriteRoiRegisters({0, 0, 0, 0});
  const WindowRow294a& w0 = R().windows[0];
  const uint32_t he = full.width + uint32_t(w0.e_add);
  EXPECT_EQ(I2c(0x3036) | I2c(0x3037) << 8, uint32_t(w0.h_add));  // CModel1322: 96
  EXPECT_EQ(I2c(0x3038) | I2c(0x3039) << 8, he);                  // CModel1322: 8360
  EXPECT_EQ((Values{I2c(0x30E0), I2c(0x30DE)}), (Values{0, 0}));
  EXPECT_EQ((Values{Reg(0xA200), Reg(0xA400), Reg(0xA600), Reg(0xA800)}),
            (Values{full.width / 4, full.height, w0.a600, w0.a800}));  // CModel1322: 2044, 5616, 13, 31
  // Aligned first, because the register formulas divide: widths by 4 and, in this readout, rows by
  // 8. The top of 13 becomes 12 and is written as 12 / 8 = 1.
  const RoiRect aligned = d.AlignRoi({100, 13, 1100, 513});
  const size_t mark = cam->trace().Mark();
  d.WriteRoiRegisters(aligned);
  const uint32_t w = uint32_t(aligned.right - aligned.left), h = uint32_t(aligned.bottom - aligned.top);
  EXPECT_EQ(Reg(0xA200), w / 4);
  EXPECT_EQ(Reg(0xA400), h);
  // The horizontal position is mirrored: the sensor's start grows with the distance between the
  // region and the right edge of the frame, not the left.
  EXPECT_EQ(I2c(0x3036) | I2c(0x3037) << 8, full.width - uint32_t(aligned.right) + uint32_t(w0.h_add));
  EXPECT_EQ(I2c(0x30E0) | I2c(0x30E1) << 8, uint32_t(aligned.top) / 8);
  EXPECT_EQ(d.window_width(), w);
  // The transfer follows the new width and height. It is recomputed because setting a window ends
  // with a forced speed change, which writes the blocks again.
  const HwList blocks = TransferBlocksList(TransferBlockOf(R()), w, h, false);
  EXPECT_EQ(ValuesOf(mark, 0x5C00), Values{ValueIn(blocks, 0x5C00)});
  EXPECT_EQ(ReadFrames(d, 1, w, h, 1, buffer_, 68).size(), 1u);
  EXPECT_EQ(Unknown(), 0u);
}

// In modes 6 and 7 a region moves only the processor's window; the sensor keeps the
// fixed window of its mode table.
TEST_P(CModel294aDriverTest, TheSmallModesCropInTheProcessorAlone) {
  if (R().modes != 8) GTEST_SKIP() << "three square readouts";
  for (const uint8_t index : {uint8_t(6), uint8_t(7)}) {
    SCOPED_TRACE(int(index));
    CModel294a& d = Started(index, 0);
    const RoiRect aligned = d.AlignRoi({64, 40, 576, 360});
    const size_t mark = cam->trace().Mark();
    d.WriteRoiRegisters(aligned);
    // The four registers checked are spread over the sensor's window list, from its first entry to
    // its last group, so a list written in part would also be noticed.
    EXPECT_TRUE(SensorWrites(mark, 0x3034).empty());
    EXPECT_TRUE(SensorWrites(mark, 0x3036).empty());
    EXPECT_TRUE(SensorWrites(mark, 0x30E0).empty());
    EXPECT_TRUE(SensorWrites(mark, 0x3130).empty());
    // The distance from the right edge is used here too, then divided by 4 and added to the mode's
    // own offset.
    const uint32_t x = Size(index).width - uint32_t(aligned.right);
    EXPECT_EQ(Reg(0xA600), x / 4 + R().windows[index].a600);
    EXPECT_EQ(Reg(0xA800), uint32_t(aligned.top) + 8);
    const uint32_t w = uint32_t(aligned.right - aligned.left), h = uint32_t(aligned.bottom - aligned.top);
    EXPECT_EQ(ReadFrames(d, 1, w, h, 1, buffer_, 68).size(), 1u);
    Unplug();
  }
}

// A still switch stores the index, puts the sensor in standby and runs the whole start in
// the new readout. CModel138E with an ISP state keeps raw stills out of the processor
// instead: only a changed readout starts again, and a full readout switches the
// processor off and flushes the frame memory; leaving the still (raw 0) starts again.
TEST_P(CModel294aDriverTest, StillSwitchAndTheRawStillBypass) {
  CModel294a& d = Started(0, 0);
  // Index 2 is a full readout on the eight-mode members, which CModel138E needs for its bypass to
  // apply. The three-mode members have a single full readout, so they switch to the 2 x 2 one.
  const uint8_t other = R().modes == 8 ? 2 : 1;
  for (const uint8_t raw : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(::testing::Message() << "raw " << int(raw));
    size_t mark = cam->trace().Mark();
    const HRESULT hr = d.SwitchStill(other, 1, raw);
    EXPECT_EQ(hr, S_OK);
    EXPECT_EQ(d.index(), other);
    // The first 0x30 is the switch putting the sensor in standby, the second is the start doing so
    // itself, and 0x20 releases it.
    EXPECT_EQ(SensorWrites(mark, 0x3033), (Values{0x30, 0x30, 0x20}));
    EXPECT_EQ(ValuesOf(mark, 0x2000), Values{other});
    EXPECT_EQ(Reg(0xA200), Size(other).width / 4);
    // All three conditions are needed: a member with its own processor rule, a raw still and a
    // full readout. The first pass, with raw 0, checks that the same switch on the same camera
    // does not bypass.
    const bool bypass = R().own_processor && raw != 0 && Full(other);
    // The start set the processor on; the bypass then switches it off and flushes.
    EXPECT_EQ(ValuesOf(mark, 0xF200), bypass ? (Values{1, 0}) : (Values{Full(other) || !R().own_processor ? 1u : 0u}));
    EXPECT_EQ(ValuesOf(mark, 0xB200), bypass ? (Values{1, 0}) : Values{});
    // The flush is 0xB200 set and cleared, together with one reset of the stream. The reset is
    // counted separately because it is not a register write.
    EXPECT_EQ(StreamResets(mark), bypass ? 1u : 0u);
    EXPECT_EQ(ReadFrames(d, 1, Size(other).width, Size(other).height, 1, buffer_, 68).size(), 1u);
    mark = cam->trace().Mark();
    // Returns to index 0, which makes the next pass a real change of readout again and checks that
    // the processor comes back on after a bypass.
    ASSERT_EQ(d.SwitchStill(0, 0, 0), S_OK);
    EXPECT_EQ(d.index(), 0);
    EXPECT_EQ(ValuesOf(mark, 0xF200), Values{1});
    EXPECT_EQ(ValuesOf(mark, 0xEE00), Values{1});
  }
  // A raw still in the current readout: CModel138E starts nothing, the others start again.
  const size_t mark = cam->trace().Mark();
  // The readout is already 0, so CModel138E has nothing to restart: no 0x2000 appears and the
  // single 0 in 0xF200 is the bypass on its own.
  ASSERT_EQ(d.SwitchStill(0, 1, 1), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0x2000).size(), R().own_processor ? 0u : 1u);
  EXPECT_EQ(ValuesOf(mark, 0xF200), R().own_processor ? Values{0} : Values{1});
  EXPECT_EQ(Unknown(), 0u);
}

// CModel138E without an ISP state (version words 0x0102 and 0x1000): demosaic code 1,
// and a raw still takes the plain path (no bypass, no flush).
TEST_P(CModel294aDriverTest, WithoutAnIspStateARawStillIsPlain) {
  if (!R().own_processor) GTEST_SKIP() << "no ISP state of its own";
  // One word just below the range that carries an ISP state and one just above it.
  for (const uint16_t version : {uint16_t(0x0102), uint16_t(0x1000)}) {
    SCOPED_TRACE(::testing::Message() << std::hex << version);
    CModel294a& d = OpenWithVersion(P().record, P().model, R(), version);
    stream_ = Stream();
    ASSERT_EQ(d.StartCamera(0), S_OK);
    EXPECT_EQ(d.GetIspState().count, 0u);
    EXPECT_EQ(ValuesOf(0, 0xF600), Values{1});
    const size_t mark = cam->trace().Mark();
    ASSERT_EQ(d.SwitchStill(0, 1, 1), S_OK);
    // Without a state the raw still restarts the sensor even though the readout is unchanged, and
    // the processor is enabled again instead of being switched off.
    EXPECT_EQ(ValuesOf(mark, 0x2000), Values{0});
    EXPECT_EQ(ValuesOf(mark, 0xF200), Values{1});
    EXPECT_TRUE(ValuesOf(mark, 0xB200).empty());
    const std::vector<PlbFrame> frames = ReadFrames(d, 2, 8176, 5616, 1, buffer_, 68);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[1].info.seq, frames[0].info.seq + 1);  // the trailer at every version word
    Unplug();
  }
}

TEST_P(CModel294aDriverTest, ProcessorSetUpAndRefusedSteps) {
  ExpectTheIspValueDecidesTheEnableAtEveryStart(R().codes.bayer, R().own_processor ? 2 : R().codes.demosaic);
  Unplug();
  // A refused IspInit write fails the start with its code and 0xEE00 stays unwritten.
  ExpectARefusedBayerCodeFailsTheStart();
  Unplug();
  ExpectARefusedStartNeverSetsTheProcessorDone(0x26);
  // The three-mode members do not look at the wake writes' results; the others stop there.
  CModel294a& d = OpenRecord();
  size_t mark = cam->trace().Mark();
  ASSERT_EQ(d.StartCamera(0), S_OK);
  // Counts the requests a clean start makes before it writes 0x3A43. The second start makes the
  // same requests up to there, so stalling exactly one after that number hits this write and no
  // other.
  const size_t before = RequestsBeforeWrite(mark, 0x3A43);
  d.StopCamera();
  camsim::Faults faults;
  faults.stall_after = uint32_t(before);
  faults.stall_next = 1;
  cam->SetFaults(faults);
  mark = cam->trace().Mark();
  const HRESULT hr = d.StartCamera(0);
  cam->SetFaults({});
  // On the members that ignore the result the start must also run to its end, which the single
  // 0xEE00 write below shows; on the others the refusal ends it before the processor is marked
  // ready.
  EXPECT_EQ(SUCCEEDED(hr), !R().wake_checked);
  EXPECT_EQ(ValuesOf(mark, 0xEE00).size(), R().wake_checked ? 0u : 1u);
}

TEST_P(CModel294aDriverTest, SharpenDenoiseThermometerFlushAndRealtime) {
  CModel294a& d = Started(0, 0);
  size_t mark = cam->trace().Mark();
  const HRESULT sharpen = d.SetSharpen(500);
  const HRESULT denoise = d.SetDenoise(0);
  // A strength of 0 for denoise is still sent to the camera, so that an earlier setting is
  // replaced. The five registers are checked by their final values and the number of requests
  // shows that they go out together.
  if (R().second_generation) {
    EXPECT_EQ(sharpen, S_OK);
    EXPECT_EQ(ValuesOf(mark, 0xBC00), Values{166});
    EXPECT_EQ(ValuesOf(mark, 0xBD00), Values{166});
    EXPECT_EQ(denoise, S_OK);
    EXPECT_EQ(Requests(mark, 0xDA), 1u);
    EXPECT_EQ((Values{Reg(0x3000), Reg(0xC600), Reg(0x9100), Reg(0xB700), Reg(0xC500)}), (Values{15, 15, 0, 0, 0}));
  } else {
    // No sharpening or denoise in the first generation's camera: nothing written.
    EXPECT_TRUE(FAILED(sharpen));
    EXPECT_TRUE(FAILED(denoise));
    EXPECT_TRUE(Writes(mark).empty());
  }
  // The simulated camera counts in eighths of a degree and the driver answers in tenths: 200 / 8 =
  // 25 degrees, reported as 250.
  cam->SetTemperatureEighths(200);  // 25 degrees
  int16_t tenths = 0;
  ASSERT_EQ(d.GetTemperature(&tenths), S_OK);
  EXPECT_EQ(tenths, 250);
  camsim::Faults faults;
  // Four refused requests in a row make the reading fail. The recognisable 1234 set beforehand
  // shows that the caller's value is left alone on failure and not replaced by 0 or a partial
  // reading.
  faults.stall_next = 4;
  cam->SetFaults(faults);
  tenths = 1234;
  EXPECT_EQ(d.GetTemperature(&tenths), E_FAIL);
  EXPECT_EQ(tenths, 1234);
  // The faults are cleared before the flush, which would otherwise meet any refusals still
  // pending.
  cam->SetFaults({});
  mark = cam->trace().Mark();
  ASSERT_EQ(d.DdrFlush(), S_OK);
  EXPECT_EQ(ValuesOf(mark, 0xB200), (Values{1, 0}));
  EXPECT_EQ(StreamResets(mark), 1u);
  ASSERT_EQ(d.SetRealtime(1), S_OK);
  EXPECT_EQ(Reg(0xB600), 1u);
  EXPECT_EQ(Unknown(), 0u);
}

// Runs each driver test once per record. The record names become part of the test names, so they
// must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Records, CModel294aDriverTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::onboard_isp
