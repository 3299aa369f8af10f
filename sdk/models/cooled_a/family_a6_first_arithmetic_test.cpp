// The first board of the 4128 x 2808 cooled camera and its second revision against
// worked numbers: readouts by resolution, exposure (normal, frame-bound and long
// branches, the zero-divisor rule), gain codes and coarse steps, the window writer in
// both layouts, line packing, region alignment, start-up waits and the tables.
#include <gtest/gtest.h>

#include <vector>

#include "models/common/composed_table.h"
#include "models/common/family_a3.h"
#include "models/common/family_a6.h"

namespace ostrel::models::cooled_a {
namespace {

using B = A6Board;
using R = A6Readout;

// Returns the value of the first row for this register, so a register written twice, such as the
// hold 0x302B, answers with its opening value. A missing register records a test failure and
// returns 0 without stopping the test.
uint32_t RowOf(const HwList& list, uint16_t reg) {
  for (const HwTriple& t : list.triples()) {
    if (t.reg == reg) return t.value;
  }
  ADD_FAILURE() << "no row for " << std::hex << reg;
  return 0;
}
// Joins two byte registers with the low byte at the lower address. Each half goes through RowOf,
// so a list that lacks either half fails the test instead of passing with a zero byte.
uint32_t PairOf(const HwList& list, uint16_t low) {
  return RowOf(list, low) | RowOf(list, uint16_t(low + 1)) << 8;
}

// The caller's resolution index and the board's mode number are not the same thing. On the
// monochrome board indexes 0 and 1 map to modes 1 and 0, while in the other rows the two numbers
// agree.
TEST(FamilyA6FirstGeometry, ResolutionModeAndReadout) {
  struct Case {
    B board;
    uint8_t index;
    uint8_t mode;
    R readout;
    uint32_t w, h;
  };
  const Case cases[] = {
      {B::kMono, 0, 1, R::kAll8176, 8176, 5616},
      {B::kMono, 1, 0, R::kFull4128, 4128, 2808},
      {B::kMono, 2, 2, R::kBinned2048, 2048, 1080},
      {B::kMono, 3, 3, R::kBinned1360, 1360, 720},
      {B::kColor, 0, 0, R::kFull3704, 3704, 2778},
      {B::kColor, 1, 1, R::kFull4096, 4096, 2160},
      {B::kColorRev2, 0, 0, R::kFull4128, 4128, 2808},
      {B::kColorRev2, 1, 1, R::kFull4096, 4096, 2160},
      {B::kColorRev2, 3, 3, R::kBinned1360, 1360, 720},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.board) << " index " << int(c.index));
    EXPECT_EQ(A6FirstMode(c.board, c.index), c.mode);
    // The readout is looked up by mode and the resolution below by index. Swapping the two
    // arguments would still pass on the colour boards and fail only on the first two monochrome
    // rows.
    EXPECT_EQ(A6FirstReadout(c.board, c.mode), c.readout);
    const A6Size s = A6FirstResolution(c.board, c.index);
    EXPECT_EQ(s.width, c.w);
    EXPECT_EQ(s.height, c.h);
  }
}

// Exposure in lines is t * 60 / line, rounded to the nearest: 10000 * 60 / 3900 = 153.8 gives 154,
// and 100000 * 60 / 3900 = 1538.5 (1538.46 before rounding) gives 1538.
TEST(FamilyA6FirstExposure, LawTable) {
  struct Case {
    const char* what;
    B board;
    R readout;
    // The shortest frame length in these rows comes from the height: 2808 / 2 + 100 = 1504 and
    // 2778 / 2 + 100 = 1489, but 5616 + 100 = 5716 for all pixels. Both binned readouts use 1200.
    uint32_t t, line, height;
    A6FirstExposure want;
  };
  // With F the shortest frame and m = 8, the shutter is F - n while n fits: 1489 - 154 = 1335.
  // Past F - m the frame grows to n + 8 and the shutter stays 8: 1538 gives 1546. The frame is
  // capped at 0xFFFF, so n = 0xFFFF is still normal. From 0x10000 the frame is n / 1000 cut down,
  // 65536 giving 65, with multiplier 0x03E7. With no usable quotient n is 4 on the monochrome
  // board and 1 on the others.
  const Case cases[] = {
      {"colour 10 ms", B::kColor, R::kFull3704, 10000, 3900, 2778, {154, 1489, 1335, 0}},
      {"colour 100 ms", B::kColor, R::kFull3704, 100000, 3900, 2778, {1538, 1546, 8, 0}},
      {"colour n = F - m - 1", B::kColor, R::kFull3704, 96168, 3900, 2778, {1480, 1489, 9, 0}},
      {"colour n = F - m", B::kColor, R::kFull3704, 96233, 3900, 2778, {1481, 1489, 8, 0}},
      {"mono 10 s, long branch",
       B::kMono,
       R::kFull4128,
       10000000,
       3900,
       2808,
       {153846, 153, 8, 0x03E7}},
      {"mono n = 0xFFF7", B::kMono, R::kFull4128, 4259223, 3900, 2808, {0xFFF7, 0xFFFF, 8, 0}},
      {"mono n = 0xFFFF stays normal",
       B::kMono,
       R::kFull4128,
       4259743,
       3900,
       2808,
       {0xFFFF, 0xFFFF, 8, 0}},
      {"mono n = 0x10000 is long",
       B::kMono,
       R::kFull4128,
       4259808,
       3900,
       2808,
       {0x10000, 65, 8, 0x03E7}},
      {"mono all-pixel", B::kMono, R::kAll8176, 10000, 2480, 5616, {242, 5716, 5474, 0}},
      {"mono binned", B::kMono, R::kBinned2048, 1000, 720, 1080, {83, 1200, 1117, 0}},
      {"rev2 binned", B::kColorRev2, R::kBinned1360, 1000, 520, 720, {115, 1200, 1085, 0}},
      // Zero divisors and nothing to expose: the minimum lines.
      {"mono line 0", B::kMono, R::kFull4128, 10000, 0, 2808, {4, 1504, 1500, 0}},
      {"mono time 0", B::kMono, R::kFull4128, 0, 3900, 2808, {4, 1504, 1500, 0}},
      {"colour line 0", B::kColor, R::kFull3704, 10000, 0, 2778, {1, 1489, 1488, 0}},
      {"rev2 time 0", B::kColorRev2, R::kFull4128, 0, 3900, 2808, {1, 1504, 1503, 0}},
      // A quotient beyond 32 bits counts as none.
      {"colour beyond 32 bits", B::kColor, R::kFull3704, 0xFFFFFFFFu, 1, 2778, {1, 1489, 1488, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const A6FirstExposure e = A6FirstExposureOf(c.board, c.readout, c.t, c.line, c.height);
    EXPECT_EQ(e.lines, c.want.lines);
    EXPECT_EQ(e.frame_length, c.want.frame_length);
    EXPECT_EQ(e.shutter, c.want.shutter);
    EXPECT_EQ(e.multiplier, c.want.multiplier);
  }
}

// The vector comparison fixes the order as well as the values: 0x302B is set to 1 first and
// cleared last, so the shutter, multiplier and frame length all lie between the two writes.
TEST(FamilyA6FirstExposure, NinePairsInsideTheHold) {
  const HwList list = A6FirstExposureList({153846, 153, 8, 0x03E7});
  const std::vector<HwTriple> want = {
      {kTargetSensorA6, 0x302B, 1},    {kTargetSensorA6, 0x302C, 8},
      {kTargetSensorA6, 0x302D, 0},    {kTargetSensorA6, 0x300E, 0xE7},
      {kTargetSensorA6, 0x300F, 0x03}, {kTargetSensorA6, 0x30A9, 153},
      {kTargetSensorA6, 0x30AA, 0},    {kTargetSensorA6, 0x30AB, 0},
      {kTargetSensorA6, 0x302B, 0}};
  EXPECT_EQ(std::vector<HwTriple>(list.triples().begin(), list.triples().end()), want);
  // The frame length takes three byte registers, so 0x12345 leaves 0x01 in 0x30AB. The line count,
  // first in the braces, has no register of its own; it is 0 here and does not affect the rows
  // checked.
  const HwList wide = A6FirstExposureList({0, 0x12345, 0x1234, 0});
  EXPECT_EQ(RowOf(wide, 0x30AB), 0x01u);
  EXPECT_EQ(PairOf(wide, 0x302C), 0x1234u);
  // The OR is zero only when both multiplier bytes are zero. The rows are still written for a
  // normal exposure, which clears a multiplier left by an earlier long one.
  EXPECT_EQ(RowOf(wide, 0x300E) | RowOf(wide, 0x300F), 0u);
}

TEST(FamilyA6FirstGain, CodesAndSteps) {
  struct Case {
    B board;
    uint16_t percent;
    int32_t cg;
    A6FirstGain want;
  };
  // The code is 2048 - 204800 / percent, cut down: 300 gives 2048 - 682.7 = 0x555. Each coarse
  // step halves the gain left for the code, so 2500 with step 1 is coded as 1250 and gives 0x75C,
  // and 16000 with step 3 as 2000. On the two colour boards a non-zero cg doubles the percentage
  // first: 300 becomes 600 and gives 0x6AA. A percentage below 100 is raised before the doubling,
  // so 0 with cg 1 gives the code of 200, 0x400.
  const Case cases[] = {
      {B::kMono, 100, 0, {0, 0}},
      {B::kMono, 1999, 0, {0x799, 0}},
      {B::kMono, 2500, 0, {0x75C, 1}},
      {B::kMono, 2500, 1, {0x75C, 1}},  // the monochrome board never doubles
      {B::kMono, 16000, 0, {0x799, 3}},
      {B::kMono, 20000, 0, {0x799, 3}},  // clamped at 160
      {B::kColor, 300, 1, {0x6AA, 0}},
      {B::kColor, 300, 0, {0x555, 0}},
      {B::kColor, 4000, 0, {0x733, 2}},
      {B::kColorRev2, 200, 0, {0x400, 0}},
      {B::kColorRev2, 200, 2, {0x600, 0}},
      {B::kColorRev2, 20000, 1, {0x7FA, 0}},  // no clamp and no step
      // Below 100 % counts as 100 %: never a negative or undefined code.
      {B::kMono, 50, 0, {0, 0}},
      {B::kMono, 0, 0, {0, 0}},
      {B::kColor, 0, 1, {0x400, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.board) << " " << c.percent << " % cg " << c.cg);
    EXPECT_EQ(A6FirstGainOf(c.board, c.percent, c.cg), c.want);
  }
}

TEST(FamilyA6FirstGain, TheSecondRevisionWritesNoStep) {
  const HwList stepped = A6FirstGainList(B::kColor, {0x733, 2});
  EXPECT_EQ(RowOf(stepped, 0x3012), 2u);
  EXPECT_EQ(PairOf(stepped, 0x300A), 0x733u);
  const HwList plain = A6FirstGainList(B::kColorRev2, {0x600, 0});
  EXPECT_EQ(plain.triples().size(), 4u);
  // The absence of 0x3012 is checked by walking the rows, because RowOf would fail the test for a
  // register that is not there.
  for (const HwTriple& t : plain.triples()) EXPECT_NE(t.reg, 0x3012);
}

TEST(FamilyA6FirstWindow, RowsInBothLayouts) {
  struct Case {
    const char* what;
    B board;
    R readout;
    bool new_layout;
    uint32_t w, h, x, y;
    std::array<uint16_t, 4> output;
    // The size handed to the packing rule, which differs from the window only for binned readouts
    // in the old layout: 2048 x 1080 is packed as 4096 x 540, the same number of bytes.
    uint32_t pack_w, pack_h;
    // sensor window: xs, xe, ys, vo, k, h + k1, h + k2 (0 xs: no sensor rows)
    uint32_t xs, xe, ys, vo, k, k1, k2;
  };
  // The first output value is the width in 8-pixel units in the old layout and 4-pixel units in
  // the new: 3616 gives 452 (0x1C4) or 904 (0x388). Sensor positions add a margin to the offset:
  // for the old 4128 row xs = 256 + 48 = 304 and xe = 256 + 3616 + 88 = 3960. Binned rows move the
  // output window instead: x = 80 and y = 20 turn the start 4, 10 into 4 + 80 / 8 = 14 and 10 + 20
  // = 30.
  const Case cases[] = {
      {"4128 old",
       B::kMono,
       R::kFull4128,
       false,
       3616,
       2552,
       256,
       128,
       {0x1C4, 2552, 2, 2},
       3616,
       2552,
       0x130,
       0xF78,
       0x20,
       0x40,
       0x10,
       2584,
       2568},
      {"4128 new",
       B::kMono,
       R::kFull4128,
       true,
       3616,
       2552,
       256,
       128,
       {0x388, 2552, 6, 16},
       3616,
       2552,
       0x130,
       0xFA8,
       0x21,
       0x40,
       0x08,
       2606,
       2598},
      {"all-pixel old",
       B::kMono,
       R::kAll8176,
       false,
       8176,
       5616,
       0,
       0,
       {1022, 5616, 8, 4},
       8176,
       5616,
       96,
       0x20A0,
       0,
       0,
       0x20,
       5664,
       5632},
      {"all-pixel new",
       B::kMono,
       R::kAll8176,
       true,
       4088,
       2808,
       800,
       400,
       {1022, 2808, 8, 36},
       4088,
       2808,
       896,
       5064,
       50,
       351,
       0x20,
       2856,
       2824},
      {"colour 3704",
       B::kColor,
       R::kFull3704,
       false,
       3704,
       2778,
       0,
       0,
       {463, 2778, 4, 10},
       3704,
       2778,
       48,
       3840,
       0,
       0,
       0x10,
       2840,
       2824},
      {"colour 4096",
       B::kColor,
       R::kFull4096,
       false,
       4096,
       2160,
       0,
       0,
       {512, 2160, 4, 10},
       4096,
       2160,
       48,
       4224,
       0,
       0,
       0x08,
       2184,
       2176},
      {"rev2 4096 old",
       B::kColorRev2,
       R::kFull4096,
       false,
       4096,
       2160,
       0,
       0,
       {512, 2160, 4, 8},
       4096,
       2160,
       48,
       4224,
       0,
       0,
       0x10,
       2192,
       2176},
      {"rev2 4096 new",
       B::kColorRev2,
       R::kFull4096,
       true,
       4096,
       2160,
       0,
       0,
       {1024, 2160, 7, 10},
       4096,
       2160,
       48,
       4224,
       0,
       0,
       0x08,
       2184,
       2176},
      // Binned readouts: the output window alone; the old layout packs two lines as one.
      {"binned old",
       B::kMono,
       R::kBinned2048,
       false,
       2048,
       1080,
       0,
       0,
       {256, 1080, 4, 10},
       4096,
       540,
       0,
       0,
       0,
       0,
       0,
       0,
       0},
      {"binned new",
       B::kColorRev2,
       R::kBinned2048,
       true,
       2048,
       1080,
       0,
       0,
       {512, 1080, 4, 10},
       2048,
       1080,
       0,
       0,
       0,
       0,
       0,
       0,
       0},
      {"binned offset old",
       B::kColor,
       R::kBinned1360,
       false,
       680,
       360,
       80,
       20,
       {85, 360, 14, 30},
       1360,
       180,
       0,
       0,
       0,
       0,
       0,
       0,
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const A6FirstWindow win = A6FirstWindowOf(c.board, c.readout, c.new_layout, c.w, c.h, c.x, c.y);
    EXPECT_EQ(win.output, c.output);
    EXPECT_EQ(win.pack_width, c.pack_w);
    EXPECT_EQ(win.pack_height, c.pack_h);
    // Zero can mark the binned cases because a sensor window starts at 48 or more in the other
    // rows, even with a zero offset.
    if (c.xs == 0) {
      EXPECT_TRUE(win.sensor.triples().empty());
      continue;
    }
    // The checks below read 17 different registers, five single rows and six pairs, so with this
    // count no row goes unchecked and no register can appear twice.
    ASSERT_EQ(win.sensor.triples().size(), 17u);
    EXPECT_EQ(RowOf(win.sensor, 0x3034), 0x00u);
    EXPECT_EQ(RowOf(win.sensor, 0x3035), 0x01u);
    EXPECT_EQ(RowOf(win.sensor, 0x30DD), 0x01u);
    EXPECT_EQ(RowOf(win.sensor, 0x30E2), 0x00u);
    EXPECT_EQ(PairOf(win.sensor, 0x3036), c.xs);
    EXPECT_EQ(PairOf(win.sensor, 0x3038), c.xe);
    EXPECT_EQ(PairOf(win.sensor, 0x30E0), c.ys);
    EXPECT_EQ(PairOf(win.sensor, 0x30DE), c.vo);
    EXPECT_EQ(RowOf(win.sensor, 0x312F), c.k);
    EXPECT_EQ(PairOf(win.sensor, 0x3130), c.k1);
    EXPECT_EQ(PairOf(win.sensor, 0x3132), c.k2);
  }
}

// High bytes keep 6 bits (positions) and 5 bits (the height rows).
TEST(FamilyA6FirstWindow, HighBytesAreMasked) {
  // The start, 0x3F00 + 48, still fits in 14 bits and only the end position overflows. Likewise
  // the height 8200 is already above the 13-bit limit of 8191 before its margin is added.
  const A6FirstWindow win = A6FirstWindowOf(B::kMono, R::kFull4128, false, 256, 8200, 0x3F00, 0);
  EXPECT_EQ(PairOf(win.sensor, 0x3038), (0x3F00u + 256 + 88) & 0x3FFF);  // 0x4058 -> 0x0058
  EXPECT_EQ(PairOf(win.sensor, 0x3130), (8200u + 32) & 0x1FFF);          // 0x2028 -> 0x0028
}

TEST(FamilyA6FirstPacking, SpecWordAndBlocks) {
  struct Case {
    uint32_t w, h;
    bool deep, new_layout;
    A6Packing want;
  };
  // The low byte of the word counts whole blocks and the high byte the remainder, in 512-byte
  // blocks and 8-byte units for the old layout, 1024 and 16 for the new. 4128 bytes in the new
  // layout are 4 blocks and 32 bytes, so 0x0204. A non-zero remainder count adds one block per
  // line: 5 * 2808 = 14040. Deep formats double the bytes first.
  const Case cases[] = {
      {4128, 2808, false, true, {0x0204, 14040}},  {4128, 2808, true, true, {0x0408, 25272}},
      {4096, 2160, true, false, {0x0010, 34560}},  {4096, 540, false, false, {0x0008, 4320}},
      {8176, 5616, false, false, {0x3E0F, 89856}},  // beyond 16 bits: 0x5E00 carries the rest
      {516, 10, false, false, {0x0001, 10}},        // a remainder below 8 bytes adds no block
      {520, 10, false, false, {0x0101, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.w << " x " << c.h << " deep " << c.deep << " new " << c.new_layout);
    EXPECT_EQ(A6PackingOf(c.w, c.h, c.deep, c.new_layout), c.want);
  }
}

// The second revision packs by the 3200 x 2200 board's rule, which is the colour rule
// in the old layout and the monochrome rule in the new one.
TEST(FamilyA6FirstPacking, TheSecondRevisionsRuleAgrees) {
  for (const bool deep : {false, true}) {
    for (const bool new_layout : {false, true}) {
      for (const auto& [w, h] :
           {std::pair{4128u, 2808u}, {4096u, 2160u}, {4096u, 540u}, {1360u, 720u}}) {
        SCOPED_TRACE(::testing::Message() << w << " deep " << deep << " new " << new_layout);
        const A6Packing p = A6PackingOf(w, h, deep, new_layout);
        const A3Packing q = A3PackingOf(w, h, deep, new_layout);
        // The register order depends on the layout: the word and total sit at positions 0 and 1 in
        // the new one, and at 1 and 2 in the old.
        EXPECT_EQ(q.regs[new_layout ? 0 : 1], p.word);
        // Only the low 16 bits are compared. The largest total among these sizes is 17 * 2808 =
        // 47736, deep in the old layout, so the mask drops nothing here.
        EXPECT_EQ(q.regs[new_layout ? 1 : 2], p.total & 0xFFFF);
      }
    }
  }
}

TEST(FamilyA6FirstRegion, AlignTable) {
  struct Case {
    const char* what;
    B board;
    R readout;
    RoiRect in, want;
  };
  // Unbinned regions snap outward to 24 columns, with the top on 8 rows, and then grow to the
  // least size: 10..100 becomes 0..120, and rows 8..100 become 8..1400 on the colour board. Near
  // the far edge growth goes backwards: 3984..4008 becomes 3888..4008. Binned regions snap to 8
  // columns and do not grow. An all-zero region means the whole readout on the unbinned colour row
  // but stays zero when binned; a zero width with a non-zero height is only grown.
  const Case cases[] = {
      {"colour mode 0 grows to 1392 rows",
       B::kColor,
       R::kFull3704,
       {10, 10, 100, 100},
       {0, 8, 120, 1400}},
      {"colour all zero", B::kColor, R::kFull3704, {0, 0, 0, 0}, {0, 0, 3704, 2778}},
      {"mono 4128 needs 64 rows", B::kMono, R::kFull4128, {10, 10, 100, 100}, {0, 8, 120, 100}},
      {"mono all-pixel strip", B::kMono, R::kAll8176, {0, 0, 0, 500}, {0, 0, 120, 1080}},
      {"rev2 4096", B::kColorRev2, R::kFull4096, {0, 0, 200, 100}, {0, 0, 216, 1080}},
      {"towards the roomier side",
       B::kMono,
       R::kFull4128,
       {4000, 2780, 4008, 2800},
       {3888, 2736, 4008, 2800}},
      {"binned snaps only", B::kMono, R::kBinned2048, {10, 10, 100, 100}, {8, 8, 104, 100}},
      {"binned all zero stays", B::kColor, R::kBinned1360, {0, 0, 0, 0}, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(A6FirstAlignRoi(c.board, c.readout, c.in), c.want);
  }
}

TEST(FamilyA6FirstStart, WaitBeforeTheFanWrite) {
  struct Case {
    B board;
    uint8_t mode;
    uint16_t level;
    bool deep, usb3;
    uint32_t ms;
  };
  // A mode number means a different readout on each board, so the waits cannot be shared by mode:
  // mode 1 is 8176 x 5616 on the monochrome board with 1800 ms, and 4096 x 2160 on the colour
  // board with 1000 ms. Both USB 3 rows give 300 ms, whatever the depth or speed.
  const Case cases[] = {
      {B::kMono, 0, 2, false, false, 500},      {B::kMono, 0, 2, false, true, 300},
      {B::kMono, 1, 0, true, false, 1800},      {B::kColor, 1, 0, true, false, 1000},
      {B::kColor, 1, 1, false, false, 600},     {B::kColorRev2, 2, 0, true, false, 700},
      {B::kColorRev2, 2, 0, false, false, 300}, {B::kColor, 3, 0, true, false, 300},
      {B::kColor, 0, 1, false, false, 600},     {B::kColor, 0, 0, true, true, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << int(c.board) << " mode " << int(c.mode) << " speed " << c.level);
    EXPECT_EQ(A6FirstStartWaitMs(c.board, c.mode, c.level, c.deep, c.usb3), c.ms);
  }
}

TEST(FamilyA6FirstTables, KnownRowsAndCounts) {
  struct Case {
    R readout;
    bool deep;
    size_t rows;
    uint16_t reg, value;
  };
  const Case cases[] = {
      {R::kFull4128, false, 24, 0x3005, 0x06},   {R::kFull4128, true, 24, 0x3005, 0x0B},
      {R::kFull3704, false, 20, 0x3006, 0x02},   {R::kFull3704, true, 20, 0x3583, 0x51},
      {R::kFull4096, true, 20, 0x3004, 0x01},    {R::kAll8176, false, 31, 0x3007, 0xA7},
      {R::kBinned2048, false, 32, 0x3030, 0x33}, {R::kBinned1360, true, 32, 0x3004, 0x4F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int(c.readout) << " deep " << c.deep);
    const auto table = A6FirstModeTable(c.readout, c.deep);
    ASSERT_EQ(table.size(), c.rows);
    // The table is copied into a list so that RowOf can search it. The loop below goes over the
    // table itself, since each row carries its own target.
    const HwList list = HwList(kTargetSensorA6).Append(table);
    EXPECT_EQ(RowOf(list, c.reg), c.value);
    for (const HwTriple& t : table) EXPECT_EQ(t.target, kTargetSensorA6);
  }
  const auto mono = A6FirstSensorTable(B::kMono);
  const auto colour = A6FirstSensorTable(B::kColor);
  // The sizes must be asserted first: std::equal below reads as many monochrome rows as the colour
  // table has, and the fixed indexes up to 226 need all 227.
  ASSERT_EQ(mono.size(), 227u);
  ASSERT_EQ(colour.size(), 145u);
  // The colour table is the exact beginning of the monochrome one, so a change to one of the first
  // 145 rows affects both boards. The monochrome board adds 82 more: row 145, the 80 rows of the
  // loop below, and row 226.
  EXPECT_TRUE(std::equal(colour.begin(), colour.end(), mono.begin()));
  EXPECT_EQ(mono[145], (HwTriple{kTargetSensorA6, 0x371C, 0x02}));
  EXPECT_EQ(mono[226], (HwTriple{kTargetSensorA6, 0x3EFC, 0x10}));
  for (size_t i = 146; i < 226; ++i) EXPECT_TRUE(IsPlaceholder(mono[i])) << i;
  EXPECT_EQ(A6StreamOnTable().size(), 9u);
}

}  // namespace
}  // namespace ostrel::models::cooled_a
