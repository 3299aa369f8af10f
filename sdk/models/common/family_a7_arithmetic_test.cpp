// Family A7's arithmetic against the camera's numbers: the third board's exposure law
// (lines, frame length, shutter, with a line length of 0 and an exposure of 0), the gain
// code, the line lengths by speed and mode, the black level, the region rule, the line
// transfer, the rows a read carries and the rows a long-exposure footer skips.
#include <gtest/gtest.h>

#include <cstdint>
#include <span>

#include "models/common/family_a7.h"
#include "models/frame/gain_codes.h"

namespace ostrel::models::cooled_a {
namespace {

// The first member is the resolution index (0 for full, 1 for 2 x 2, 2 for 3 x 3) and the second
// is true for two bytes per sample. The laws below choose margins, shifts and row counts by this
// pair, so a new mode needs rows in several of the tables.
constexpr A7Mode kFull8{0, false};
constexpr A7Mode kFullDeep{0, true};
constexpr A7Mode kBin2{1, false};
constexpr A7Mode kBin2Deep{1, true};
constexpr A7Mode kBin3{2, false};
constexpr A7Mode kBin3Deep{2, true};

// Both laws count lines first, then take frame = max(base, lines + 10) and shutter = frame -
// lines, so the shutter value falls as the exposure grows. The base is the window height plus a
// margin by mode: 303 at full 8 bits on the third board but 101 on the first, and on both 204 at
// full depth, 301 at 2 x 2 and 380 at 3 x 3.
TEST(FamilyA7Arithmetic, ExposureLawsOfTheFirstAndThirdBoards) {
  using Law = A7Exposure (*)(uint32_t, int32_t, A7Mode, uint32_t);
  struct Case {
    const char* name;
    // Keeping the law in the row lets both boards share one table and one loop, which holds only
    // while the two functions have the same signature.
    Law law;
    uint32_t time_us;
    int32_t line_length;
    A7Mode mode;
    // The height of the picture alone; the 20 extra rows of a read do not enter the exposure law.
    uint32_t window_height;
    // The frame stretches from the point where lines + 10 passes the base. At 3 x 3, 1529 + 10 =
    // 1539 stays under 1540 and leaves a shutter of 11, while 1530 + 10 meets it exactly. At the
    // top end 0xFFFFFFF5 + 10 is exactly 0xFFFFFFFF, the largest frame 32 bits can hold.
    uint32_t lines, frame, shutter;
  };
  const Law third = A7Rev3ExposureOf, first = A7FirstExposureOf;
  // The third law works at 54 ticks a microsecond and rounds: 1000 * 54 / 1980 = 27.27 gives 27,
  // and 280319 * 54 / 3984 = 3799.504 gives 3800, where one microsecond less would give 3799. The
  // first board's 6 s row needs a slightly lower rate: 486718 lines of 660 ticks make about 53.54
  // ticks a microsecond, while 54 would give 490909 lines. The two laws therefore cannot share one
  // constant.
  const Case cases[] = {
      {"1000 us at speed 0, USB 3, full 8 bits", third, 1000, 1980, kFull8, 3506, 27, 3809, 3782},
      {"3800 lines at full depth stretch the frame", third, 280319, 3984, kFullDeep, 3506, 3800,
       3810, 10},
      {"the base of a 240-row region", third, 1000, 1980, kFull8, 240, 27, 543, 516},
      {"2 x 2 base", third, 1000, 1800, kBin2, 1750, 30, 2051, 2021},
      {"3 x 3 base", third, 1000, 1800, kBin3, 1160, 30, 1540, 1510},
      {"one line short of the stretch", third, 1529, 54, kBin3, 1160, 1529, 1540, 11},
      {"the first stretched line count", third, 1530, 54, kBin3, 1160, 1530, 1540, 10},
      {"line length 0 gives one line", third, 1000, 0, kFull8, 3506, 1, 3809, 3808},
      {"an exposure of 0 gives one line", third, 0, 1980, kFullDeep, 3506, 1, 3710, 3709},
      {"a quotient beyond 32 bits gives one line", third, 0xFFFFFFFF, 1, kBin2, 1750, 1, 2051,
       2050},
      {"the frame length saturates", third, 0xFFFFFFF5, 54, kBin2, 1750, 0xFFFFFFF5, 0xFFFFFFFF,
       10},
      {"just below saturation", third, 0xFFFFFFF4, 54, kBin2, 1750, 0xFFFFFFF4, 0xFFFFFFFE, 10},
      {"first board: 1000 us at 1980 ticks, full 8 bits", first, 1000, 1980, kFull8, 3506, 27, 3607,
       3580},
      {"first board: rounded half up", first, 1000, 11880, kFull8, 3506, 5, 3607, 3602},
      {"first board: full depth base", first, 1000, 3960, kFullDeep, 3506, 14, 3710, 3696},
      {"first board: beyond the base frame", first, 6000000, 660, kFullDeep, 3506, 486718, 486728,
       10},
      {"first board: line length 0 gives one line", first, 1000, 0, kFull8, 3506, 1, 3607, 3606},
      {"first board: an exposure of 0 gives one line", first, 0, 1980, kBin2, 1750, 1, 2051, 2050},
      {"first board: a count beyond 32 bits gives one line", first, 0xFFFFFFFF, 1, kBin3, 1160, 1,
       1540, 1539},
  };
  for (const Case& c : cases) {
    const A7Exposure e = c.law(c.time_us, c.line_length, c.mode, c.window_height);
    EXPECT_EQ(e.lines, c.lines) << c.name;
    EXPECT_EQ(e.frame, c.frame) << c.name;
    EXPECT_EQ(e.shutter, c.shutter) << c.name;
  }
}

// The code is 256 + dB * 32 / 3, cut to a whole number and held within 160 to 576. Modes other
// than full depth start 9 dB lower: a gain of 200 % at 8 bits is 6.02 - 9 = -2.98 dB, which gives
// 224.2 and so 224.
TEST(FamilyA7Arithmetic, GainCodes) {
  struct Case {
    uint16_t gain;
    A7Mode mode;
    // Extra decibels for full depth at index 0. The 8-bit row with 3.0 shows that they are not
    // added there: -9 + 3 dB would give 192 instead of the floor of 160.
    double deep_offset;
    uint16_t code;
  };
  // Truncation shows in two rows: 2000 % gives 533.55 and becomes 533, and 50 % gives 191.78 and
  // becomes 191, so rounding to nearest would fail both.
  const Case cases[] = {
      {100, kFullDeep, 3.0, 288},                                // first board, full depth
      {100, kFullDeep, 0.0, 256},                                // third board adds nothing there
      {100, kFull8, 3.0, 160},                                   // -9 dB elsewhere: the floor
      {100, kBin2Deep, 0.0, 160},  {200, kFull8, 0.0, 224},      // 6.02 - 9 dB
      {2000, kFullDeep, 0.0, 533},                               // 26.02 dB
      {2000, kFullDeep, 3.0, 565}, {4000, kFullDeep, 3.0, 576},  // above the ceiling
      {0, kFull8, 0.0, 160},                                     // no gain at all: the floor
      {50, kFullDeep, 0.0, 191},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(A7GainCode(c.gain, c.mode, c.deep_offset), c.code)
        << c.gain << " % at index " << int(c.mode.index) << (c.mode.deep ? " deep" : " 8 bits");
  }
}

// Line lengths are in ticks and depend on speed, mode and link together. They become the divisor
// of the exposure law, so a changed entry also changes how many lines an exposure takes.
TEST(FamilyA7Arithmetic, ThirdBoardLineLengths) {
  struct Case {
    uint16_t speed;
    A7Mode mode;
    bool usb3;
    int32_t line_length;
  };
  // Speeds 4 and 9 lie past the range 0 to 3 of the other rows and fall back to 6440; two bytes
  // per sample on USB 2 double that to 12880.
  const Case cases[] = {
      {0, kFull8, true, 1980},      {0, kFullDeep, true, 3984}, {2, kFullDeep, true, 2048},
      {3, kBin2, true, 600},        {3, kBin2Deep, true, 720},  {2, kBin3, true, 960},
      {2, kBin3Deep, true, 960},    {0, kFull8, false, 23760},  {0, kFullDeep, false, 47808},
      {3, kFullDeep, false, 15936}, {1, kBin2, false, 7200},    {1, kBin2Deep, false, 14400},
      {2, kBin3Deep, false, 5400},  {4, kFull8, true, 6440},    {9, kBin3Deep, false, 12880},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(A7Rev3LineLength(c.speed, c.mode, c.usb3), c.line_length)
        << "speed " << c.speed << " index " << int(c.mode.index) << (c.mode.deep ? " deep" : "")
        << (c.usb3 ? " USB 3" : " USB 2");
  }
  // The line length of a long exposure takes no speed or link: the mode alone decides it, and full
  // depth takes twice the 660 ticks of 8 bits.
  EXPECT_EQ(A7LongLineLength(kFullDeep), 1320);
  EXPECT_EQ(A7LongLineLength(kFull8), 660);
  EXPECT_EQ(A7LongLineLength(kBin2Deep), 720);
  EXPECT_EQ(A7LongLineLength(kBin2), 600);
  EXPECT_EQ(A7LongLineLength(kBin3Deep), 600);
}

// The level is used as given at full depth, divided by 4 at the binned two-byte modes and
// multiplied by 4 at 8 bits. The last row overflows on purpose: 0x4001 << 2 is 0x10004, and 16
// bits keep 4.
TEST(FamilyA7Arithmetic, BlackLevel) {
  EXPECT_EQ(A7BlackLevelValue(40, kFullDeep), 40);
  EXPECT_EQ(A7BlackLevelValue(40, kBin2Deep), 10);
  EXPECT_EQ(A7BlackLevelValue(40, kBin3Deep), 10);
  EXPECT_EQ(A7BlackLevelValue(40, kFull8), 160);
  EXPECT_EQ(A7BlackLevelValue(0x4001, kBin2), 4);  // 16 bits of level << 2
}

TEST(FamilyA7Arithmetic, RegionRule) {
  struct Case {
    const char* name;
    A7Mode mode;
    RoiRect in, out;
  };
  // Regions exist at full resolution with 8 bits and nowhere else. The far-corner row shows which
  // rule wins: growing 40 x 106 to 240 x 240 pulls the left edge to 4640 - 240 = 4400, which is no
  // multiple of 24, because staying inside the frame comes before the column step.
  const Case cases[] = {
      {"2 x 2: the whole frame", kBin2, {10, 10, 100, 100}, {0, 0, 2304, 1750}},
      {"3 x 3: the whole frame", kBin3, {10, 10, 100, 100}, {0, 0, 1536, 1160}},
      {"full depth: the whole frame", kFullDeep, {10, 10, 100, 100}, {0, 0, 4640, 3506}},
      {"grown to 240 x 240", kFull8, {0, 0, 100, 100}, {0, 0, 240, 240}},
      {"odd rows, 24-pixel columns", kFull8, {10, 11, 30, 31}, {0, 10, 240, 250}},
      {"all zero: the whole frame", kFull8, {0, 0, 0, 0}, {0, 0, 4640, 3506}},
      {"at the far corner grown inwards",
       kFull8,
       {4600, 3400, 4640, 3506},
       {4400, 3266, 4640, 3506}},
      {"a region wide enough keeps its size", kFull8, {48, 100, 528, 500}, {48, 100, 528, 500}},
  };
  for (const Case& c : cases) {
    const RoiRect r = A7AlignRoi(c.in, c.mode);
    EXPECT_EQ(r.left, c.out.left) << c.name;
    EXPECT_EQ(r.top, c.out.top) << c.name;
    EXPECT_EQ(r.right, c.out.right) << c.name;
    EXPECT_EQ(r.bottom, c.out.bottom) << c.name;
  }
}

// A line is sent as 512-byte blocks plus a rest counted in units of 8 bytes. At 4640 pixels of two
// bytes, 9280 bytes are 18 blocks and 64 bytes, so the rest is 8 and the word is rest << 8 | whole
// = 0x0812.
TEST(FamilyA7Arithmetic, LineTransfer) {
  struct Case {
    uint32_t width, lines;
    bool deep;
    uint16_t whole, rest, word;
    // A started block counts as one, so 3526 lines of 18 blocks and a rest make 3526 * 19 = 66994
    // = 0x105B2. That exceeds 16 bits, which is why the count is split into a low and a high half.
    uint32_t blocks;
    uint16_t low, high;
  };
  const Case cases[] = {
      {4640, 3526, true, 18, 8, 0x0812, 66994, 0x05B2, 0x0001},
      {4640, 3526, false, 9, 4, 0x0409, 35260, 0x89BC, 0x0000},
      {2304, 1770, true, 9, 0, 0x0009, 15930, 0x3E3A, 0x0000},  // no rest: no started block
      {240, 260, false, 0, 30, 0x1E00, 260, 0x0104, 0x0000},
      {0, 3526, true, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const A7LineTransfer t = A7LineTransferOf(c.width, c.lines, c.deep);
    EXPECT_EQ(t.whole, c.whole) << c.width;
    EXPECT_EQ(t.rest, c.rest) << c.width;
    EXPECT_EQ(t.word, c.word) << c.width;
    EXPECT_EQ(t.blocks, c.blocks) << c.width;
    EXPECT_EQ(t.low, c.low) << c.width;
    EXPECT_EQ(t.high, c.high) << c.width;
  }
}

TEST(FamilyA7Arithmetic, ReadRowsAndFooterSkips) {
  // The result is in pixels, not bytes, and includes the 20 rows after the picture: 4640 * (3506 +
  // 20) = 16360640. The depth does not change it.
  EXPECT_EQ(A7ReadPixels(kFullDeep, 4640, 3506), 16360640u);
  EXPECT_EQ(A7ReadPixels(kFull8, 240, 240), 240u * 260);
  EXPECT_EQ(A7ReadPixels(kBin2, 2304, 1750), 4078080u);
  EXPECT_EQ(A7ReadPixels(kBin3Deep, 1536, 1160), 1812480u);

  struct Case {
    // The rule belongs to the board and the mode picks the row count inside it, so the same footer
    // can move one board's frame and leave another's alone.
    const A7FooterRule* rule;
    A7Mode mode;
    uint32_t footer, rows;
  };
  // The skip is the mode's row count minus the footer, and 0 from the rule's limit on. On the
  // third board at full depth a footer of 12 leaves 17 - 12 = 5 rows, while 13 is already the
  // limit and gives 0, not 4.
  const Case cases[] = {
      {&kA7Rev3Footer, kFullDeep, 0, 17},  {&kA7Rev3Footer, kFull8, 0, 15},
      {&kA7Rev3Footer, kBin2, 0, 17},      {&kA7Rev3Footer, kBin3, 0, 15},
      {&kA7Rev3Footer, kFullDeep, 12, 5},  {&kA7Rev3Footer, kFull8, 13, 0},
      {&kA7Rev3Footer, kBin2, 0xFFFF, 0},  {&kA7FirstFooter, kFullDeep, 0, 20},
      {&kA7FirstFooter, kFullDeep, 17, 3}, {&kA7FirstFooter, kFullDeep, 18, 0},
      {&kA7FirstFooter, kBin3, 0, 16},
      // The first board's limit is the deepest mode's: a footer of 17 at index 2 (16
      // rows) or of 19 below it moves nothing, never one row before the frame.
      {&kA7FirstFooter, kBin3, 16, 0},     {&kA7FirstFooter, kBin3, 17, 0},
      {&kA7FirstFooter, kBin2, 17, 1},     {&kA7FirstFooter, kFull8, 17, 1},
      {&kA7Rev3Footer, kFull8, 12, 3},     {&kA7BFooter, kBin2, 12, 0},
  };
  for (const Case& c : cases) {
    const uint32_t rows = A7FooterSkipRows(*c.rule, c.mode, c.footer);
    EXPECT_EQ(rows, c.rows) << "footer " << c.footer << " index " << int(c.mode.index);
    EXPECT_LE(rows, 20u);  // never past the rows the read carries
  }
}

TEST(FamilyA7Arithmetic, FirstBoardLineLengths) {
  EXPECT_EQ(A7FirstLineLength(0, kFull8, true), 1980);
  EXPECT_EQ(A7FirstLineLength(0, kFullDeep, true), 3960);
  EXPECT_EQ(A7FirstLineLength(3, kBin2Deep, true), 720);
  EXPECT_EQ(A7FirstLineLength(2, kFullDeep, false), 17160);
  EXPECT_EQ(A7FirstLineLength(1, kBin3Deep, false), 7200);  // 3600 doubled
  // Past the known speeds 8 bits on USB 2 keep 6440 as it is; doubling is tied to two bytes per
  // sample.
  EXPECT_EQ(A7FirstLineLength(4, kFull8, false), 6440);
}

// This sensor has its own law: at least 4 lines, a margin of 15 instead of 10, and a base of the
// height plus 120 at full readout or plus 60 when skipping.
TEST(FamilyA7Arithmetic, SecondColourVariantLaws) {
  struct ExposureCase {
    const char* name;
    uint32_t time_us;
    int32_t line_length;
    A7BReadout readout;
    uint32_t window_height;
    uint32_t lines, frame, shutter;
  };
  // The binned base is 3 * (1060 + 60) = 3360. In the long row 1000000 * 54 / 1512 = 35714 lines,
  // plus 15 makes the frame. In the last row 0xFFFFFFF0 + 15 lands exactly on 0xFFFFFFFF.
  const ExposureCase cases[] = {
      {"full, 1000 us", 1000, 3024, A7BReadout::kFull, 3260, 18, 3380, 3362},
      {"never fewer than 4 lines", 10, 3024, A7BReadout::kFull, 3260, 4, 3380, 3376},
      {"line length 0 gives 4 lines", 1000, 0, A7BReadout::kFull, 3260, 4, 3380, 3376},
      {"skipped base", 1000, 1680, A7BReadout::kSkip, 1060, 32, 1120, 1088},
      {"binned base, three times the skipped", 1000, 1680, A7BReadout::kBin, 1060, 32, 3360, 3328},
      {"beyond the base", 1000000, 1512, A7BReadout::kFull, 3260, 35714, 35729, 15},
      {"saturated", 0xFFFFFFF0, 54, A7BReadout::kSkip, 1060, 0xFFFFFFF0, 0xFFFFFFFF, 15},
  };
  for (const ExposureCase& c : cases) {
    const A7Exposure e = A7BExposureOf(c.time_us, c.line_length, c.readout, c.window_height);
    EXPECT_EQ(e.lines, c.lines) << c.name;
    EXPECT_EQ(e.frame, c.frame) << c.name;
    EXPECT_EQ(e.shutter, c.shutter) << c.name;
  }
  // The code is 4096 - 4096 * 100 / gain: 200 % gives 2048, and 2500 % gives 4096 - 163.84, cut to
  // 3932.
  EXPECT_EQ(GainCodeOf(kInverse12BitGain, 100), 0);
  EXPECT_EQ(GainCodeOf(kInverse12BitGain, 200), 2048);
  EXPECT_EQ(GainCodeOf(kInverse12BitGain, 2500), 3932);
  EXPECT_EQ(GainCodeOf(kInverse12BitGain, 0), 0);  // below unity: unity
  EXPECT_EQ(A7BLineLength(0, A7BReadout::kFull, true, false), 3024);
  EXPECT_EQ(A7BLineLength(1, A7BReadout::kBin, true, true), 1232);
  EXPECT_EQ(A7BLineLength(0, A7BReadout::kSkip, false, false), 4480);
  EXPECT_EQ(A7BLineLength(0, A7BReadout::kBin, false, false), 1680);
  EXPECT_EQ(A7BLineLength(2, A7BReadout::kFull, false, true), 12768);  // doubled on USB 2 deep
  EXPECT_EQ(A7BLineLength(3, A7BReadout::kSkip, false, true), 6720);
  EXPECT_EQ(A7BModeByte(A7BReadout::kFull), 0x04);
  EXPECT_EQ(A7BModeByte(A7BReadout::kSkip), 0x54);
  EXPECT_EQ(A7BModeByte(A7BReadout::kBin), 0x74);
  for (const A7BReadout r : {A7BReadout::kFull, A7BReadout::kSkip, A7BReadout::kBin}) {
    const std::span<const uint16_t> t = A7BModeTable(r);
    // The table is a flat list of address and value pairs, so 82 entries are 41 writes. The size
    // check must stop the test, since the indexes below rely on it.
    ASSERT_EQ(t.size(), 82u);
    EXPECT_EQ(t[0], 0x1002);
    EXPECT_EQ(t[1], A7BModeByte(r));  // sensor 0x00 = the mode byte first
  }
  EXPECT_EQ(A7BModeTable(A7BReadout::kFull)[81], 0x8F05);
  EXPECT_EQ(A7BModeTable(A7BReadout::kBin)[2 * 23 + 1],
            0x8F15);  // after the common rows up to 0x7B

  // Regions at both indexes and depths: 8-pixel columns, at least 64 x 64.
  EXPECT_EQ(A7BAlignRoi({0, 0, 10, 10}, 0), (RoiRect{0, 0, 64, 64}));
  EXPECT_EQ(A7BAlignRoi({0, 0, 10, 10}, 1), (RoiRect{0, 0, 64, 64}));
  EXPECT_EQ(A7BAlignRoi({0, 0, 0, 0}, 1), (RoiRect{0, 0, 1640, 1060}));
  EXPECT_EQ(A7BAlignRoi({4940, 3255, 4944, 3260}, 0), (RoiRect{4880, 3196, 4944, 3260}));

  // The footer of the variant's frames, from the window: at y + height = 3250 the
  // count starts at 3355.
  constexpr A7Mode kIndex0{0, false}, kIndex1{1, false};
  // From y + height = 3250 on, the footer is 3355 - y - value; below that it is height - value +
  // 106. Both forms give 3245 on the two sides of the switch.
  EXPECT_EQ(A7FooterOf(kA7BProcess, 100, kIndex0, 10, 3240), 3355u - 10 - 100);
  EXPECT_EQ(A7FooterOf(kA7BProcess, 100, kIndex0, 10, 3239), 3239u - 100 + 106);
  EXPECT_EQ(A7FooterOf(kA7BProcess, 1100, kIndex1, 0, 1060), 17u);
  EXPECT_EQ(A7FooterSkipRows(kA7BFooter, kIndex1, 12), 0u);
  EXPECT_EQ(A7FooterSkipRows(kA7BFooter, kIndex0, 5), 7u);
  // A register value above the count wraps in unsigned arithmetic to a huge footer, which is past
  // the limit and therefore moves nothing.
  EXPECT_EQ(
      A7FooterSkipRows(kA7BFooter, kIndex0, A7FooterOf(kA7BProcess, 0xFFFF, kIndex0, 0, 3260)), 0u);
}

}  // namespace
}  // namespace ostrel::models::cooled_a
