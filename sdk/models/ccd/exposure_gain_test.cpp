/*
 * Checks the CCD gain and exposure code from two sides. Column tests compare the rows of
 * kExposureRows with groups of constants written out here, and traffic tests run GainWrites or
 * ExposureWrites on a row and compare the resulting list of register writes. Both lists go through
 * ShownWrites before they are compared, so the order, register, form and value that it shows must
 * agree. Expected shutter values are mostly spelled as (frame lines - exposed lines) * 4096, which
 * keeps the line arithmetic visible. The tests share no mutable state, so they can run in any
 * order.
 */
#include "models/ccd/exposure_gain.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "models/ccd/ccd_writes_shown.h"

namespace ostrel::models::ccd {
namespace {

const ExposureRow& Row(int number) {
  // Row numbers start at 1, as in the CcdA names, while the table starts at 0. Number 0 would turn
  // into the largest size_t after the cast, so the lookup goes through at() and not through a
  // plain index.
  return kExposureRows.at(size_t(number - 1));
}

// The frame-length form's traffic: the shutter line unchecked, then the FPGA's frame
// length with its pulse, which answers.
CcdWrites FrameLengthList(uint32_t shutter, uint32_t frame) {
  // The FPGA takes the 32-bit frame length as two 16-bit halves, and both are written before
  // register 9 goes to 1 and back to 0. For example, 8133416 lines are sent as 6952 in register 0
  // and 124 in register 1, since 124 * 65536 + 6952 = 8133416.
  return {AfePacked(100, shutter, false),
          Fpga(0, uint16_t(frame & 0xFFFF)),
          Fpga(1, uint16_t(frame >> 16)),
          Fpga(9, 1),
          Pause(10),
          Fpga(9, 0)};
}

// ---- Gain ----------------------------------------------------------------------------

// Unity and five times unity give the decibel codes; a ratio outside [K, 5 K] takes the
// default code, and the ratio is kept as 16 bits, so a gain far above the range can wrap
// back into it.
TEST(CcdGainCode, CodesByRatio) {
  struct Case {
    CcdGainConstants c;
    uint16_t gain;
    uint16_t code;
  };
  // The ratio is gain * K / 100 rounded to the nearest integer: 501 * 495 / 100 = 2479.95 becomes
  // 2480, just above 5 * 495 = 2475, so the default code is used. The default is the second
  // constant and can differ from the unity code, as 225 does from 224 in the first group, which
  // lets the edge cases tell the two apart. The wrap happens before the range check: 67096 - 65536
  // = 1560 lies within 1546 to 7730 and yields 509.
  const Case cases[] = {
      {{495, 225}, 100, 224},    {{495, 225}, 500, 623},  {{495, 273}, 100, 224},
      {{495, 273}, 500, 623},    {{561, 256}, 100, 255},  {{561, 256}, 500, 654},
      {{671, 300}, 100, 300},    {{671, 300}, 500, 698},  {{773, 335}, 100, 335},
      {{773, 335}, 500, 733},    {{1050, 308}, 100, 411}, {{1050, 308}, 500, 809},
      {{1546, 507}, 100, 506},   {{1546, 507}, 500, 905}, {{495, 225}, 99, 225},  // r = 490 < K
      {{495, 273}, 501, 273},                                                     // r = 2480 > 5 K
      {{1546, 507}, 0, 507},                                                      // r = 0
      {{1546, 507}, 65535, 507},  // r = 1013171 kept as 30131, still above 5 K
      {{1546, 507}, 4340, 509},   // r = 67096 kept as 1560: inside the range again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "K " << c.c.k << ", gain " << c.gain);
    EXPECT_EQ(CcdGainCode(c.gain, c.c), c.code);
  }
}

// Legacy rows write register 1, packed rows register 5 in the packed form even with the
// flag clear (CcdA01 keeps it clear), dual rows follow the flag.
TEST(CcdGainWrites, TheMapPicksRegisterAndForm) {
  struct Case {
    int row;
    bool packed_afe;
    CcdWrite write;
  };
  // All cases use gain 100, so the values are the unity codes of each row's constants, such as 411
  // for CcdA40 and 335 for CcdA21. Rows 11, 21 and 34 appear with both flag values: the first must
  // ignore the flag and the other two must obey it. GainWrites gets no AFE form byte, so for
  // CcdA34 too the flag passed in decides.
  const Case cases[] = {
      {11, false, Afe(1, 300)},      {11, true, Afe(1, 300)},       {1, false, AfePacked(5, 224)},
      {40, true, AfePacked(5, 411)}, {21, true, AfePacked(5, 335)}, {21, false, Afe(1, 335)},
      {34, true, AfePacked(5, 224)}, {34, false, Afe(1, 224)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "CcdA" << c.row << ", packed flag " << c.packed_afe);
    EXPECT_EQ(ShownWrites(GainWrites(Row(c.row), 100, c.packed_afe)), ShownWrites({c.write}));
  }
}

// ---- The rows' columns against the tables they come from --------------------------

std::vector<int> Numbers(std::initializer_list<std::pair<int, int>> ranges) {
  // Both ends of a range are included, so {10, 10} stands for one row. Ranges are appended as
  // given, without sorting or removing duplicates, so an overlap shows up later as a row counted
  // twice.
  std::vector<int> out;
  for (auto [a, b] : ranges) {
    for (int i = a; i <= b; ++i) out.push_back(i);
  }
  return out;
}

TEST(CcdRowColumns, GainConstantsByRow) {
  struct Group {
    CcdGainConstants c;
    std::vector<int> rows;
  };
  const Group groups[] = {
      {{495, 225}, Numbers({{1, 4}, {10, 10}, {16, 20}, {22, 22}, {34, 35}, {38, 39}})},
      {{495, 273}, Numbers({{5, 9}, {12, 15}, {36, 37}})},
      {{561, 256}, Numbers({{25, 25}, {32, 33}})},
      {{671, 300}, Numbers({{11, 11}})},
      {{773, 335}, Numbers({{21, 21}, {23, 23}, {26, 26}, {29, 31}})},
      {{1050, 308}, Numbers({{24, 24}, {40, 42}})},
      {{1546, 507}, Numbers({{27, 28}})},
  };
  // Counts how often each row is named. A row left out of the groups stays at 0 and one listed
  // twice reaches 2, so the final comparison with 42 ones proves that the groups cover each row
  // exactly once. Without it, a forgotten row would simply go unchecked.
  std::vector<int> seen(42, 0);
  for (const Group& g : groups) {
    for (int r : g.rows) {
      SCOPED_TRACE(::testing::Message() << "CcdA" << r);
      EXPECT_EQ(Row(r).gain, g.c);
      ++seen.at(size_t(r - 1));
    }
  }
  EXPECT_EQ(seen, std::vector<int>(42, 1));
}

TEST(CcdRowColumns, MapKindsByRow) {
  const std::pair<CcdAfeMap, std::vector<int>> kinds[] = {
      {CcdAfeMap::kLegacy, {11, 20, 22, 23, 25, 26, 29}},
      {CcdAfeMap::kPacked, Numbers({{1, 10},
                                    {12, 15},
                                    {17, 17},
                                    {19, 19},
                                    {28, 28},
                                    {31, 31},
                                    {33, 33},
                                    {35, 35},
                                    {37, 37},
                                    {39, 40},
                                    {42, 42}})},
      {CcdAfeMap::kDual, {16, 18, 21, 24, 27, 30, 32, 34, 36, 38, 41}},
  };
  // The same coverage count as for the gain constants: each row must belong to exactly one map
  // kind.
  std::vector<int> seen(42, 0);
  for (const auto& [kind, rows] : kinds) {
    for (int r : rows) {
      SCOPED_TRACE(::testing::Message() << "CcdA" << r);
      EXPECT_EQ(Row(r).map, kind);
      ++seen.at(size_t(r - 1));
    }
  }
  EXPECT_EQ(seen, std::vector<int>(42, 1));
  // Only CcdA34 takes its map from the AFE form byte, only CcdA31 clamps.
  for (int r = 1; r <= 42; ++r) {
    SCOPED_TRACE(::testing::Message() << "CcdA" << r);
    EXPECT_EQ(Row(r).map_from_afe_form, r == 34);
    // Outside CcdA31 the limits are 0 and the largest uint32_t, which leave any 32-bit time as it
    // is. A row therefore needs no separate marker to say that it does not clamp.
    EXPECT_EQ(Row(r).min_time, r == 31 ? 127u : 0u);
    EXPECT_EQ(Row(r).max_time, r == 31 ? 60000000u : std::numeric_limits<uint32_t>::max());
  }
}

// Tells which of a row's two maps a group describes. kBoth is for dual rows whose packed and
// legacy maps share the same form and constants.
enum class Side : uint8_t { kPacked, kLegacy, kBoth };

// One expected entry for a set of rows. Only the constants that belong to the form are compared,
// so the other two members can keep their empty defaults. The frame-length-from-clock and
// resolution-dependent forms have no constants here, and their numbers are pinned by the exposure
// write tests.
struct FormGroup {
  std::vector<int> rows;
  Side side;
  ExposureForm form;
  FrameLengthConstants frame_length{};
  FrameSplitConstants split{};
  SingleFrameConstants single{};
};

// Clock rates in MHz, so a time in microseconds multiplied by one gives clocks directly: 10000 us
// at 28.6364 is 286364 clocks. The slow rate is half the fast one and applies at level 0 only.
constexpr ByLevel kMHz{28.6364, 14.3182, FastWhen::kLevelNot0};

// Builds a packed frame-length group with a fixed line length l. The minimum frame lengths v0 and
// v1 belong to resolution index 0 and 1; most rows use one value for both, while CcdA40 and CcdA42
// have 2060 and 1066. The false flag means that the lengths do not come from the timing, which is
// why CcdA09 and CcdA10 are written out in full with true and zeros.
FormGroup Lines(std::vector<int> rows, ByLevel f, LineCount count, uint16_t l, uint16_t v0,
                uint16_t v1) {
  return {std::move(rows), Side::kPacked, ExposureForm::kFrameLength, {f, count, false, l, v0, v1}};
}
// The constants hold, in order, the frame period, the clock, the offset in clocks, whether that
// offset is taken off, the clocks per line and the top line number that the shutter counts down
// from.
FormGroup Split(std::vector<int> rows, Side side, FrameSplitConstants c) {
  return {std::move(rows), side, ExposureForm::kFrameSplit, {}, c};
}

// Every map of every row against the tables of forms and constants, each row and map
// named once.
TEST(CcdRowColumns, ExposureFormsAndConstantsByRow) {
  const ByLevel p_level1 = {0, 0, FastWhen::kLevel1};
  // Makes a frame period in microseconds, by default fast at level 1 only. Most split rows pair it
  // with a clock that is fast at every level but 0, so at levels 2 and 3 they count whole frames
  // with the slow period and lines with the fast clock. CcdA34 and CcdA36 pass kLevelNot0 to make
  // both switch together.
  auto period = [&](double fast, double slow, FastWhen when = FastWhen::kLevel1) {
    ByLevel p = p_level1;
    p.fast = fast;
    p.slow = slow;
    p.when = when;
    return p;
  };
  const ByLevel x16{16, 8, FastWhen::kLevelNot0};
  // A split period can be checked against its neighbours, because a frame runs one line past the
  // top line number. For CcdA25, (791 + 1) * 1274 clocks at 16 MHz is 63063 us, and for CcdA11,
  // (499 + 1) * 780 clocks at 28.6364 MHz is about 13619.03 us. When the line length, top line or
  // clock of such a row changes, its period has to change too.
  const FormGroup groups[] = {
      Lines({1, 2}, kMHz, LineCount::kOverLineTime, 845, 505, 505),
      Lines(Numbers({{5, 8}, {12, 15}}), {28, 14, FastWhen::kLevelNot0}, LineCount::kTimesClock,
            960, 314, 314),
      {{9},
       Side::kPacked,
       ExposureForm::kFrameLength,
       {kMHz, LineCount::kTimesClock, true, 0, 0, 0}},
      {{10},
       Side::kPacked,
       ExposureForm::kFrameLength,
       {{28.6364, 28.6364, FastWhen::kEveryLevel}, LineCount::kOverLineTime, true, 0, 0, 0}},
      Lines({17, 19, 28, 31}, kMHz, LineCount::kOverLineTime, 1834, 1054, 1054),
      Lines({33}, kMHz, LineCount::kOverLineTime, 1958, 1228, 1228),
      Lines({35}, kMHz, LineCount::kTimesClock, 2288, 818, 818),
      Lines({37}, kMHz, LineCount::kTimesClock, 2926, 1040, 1040),
      Lines({39}, kMHz, LineCount::kTimesClock, 3072, 729, 729),
      Lines({40, 42}, kMHz, LineCount::kTimesClock, 3260, 2060, 1066),
      {{3, 4}, Side::kPacked, ExposureForm::kFrameLengthFromClock},
      Split({11}, Side::kLegacy,
            {period(13619.030325040858, 27238.060650081716), kMHz, 520, true, 780, 499}),
      Split({20, 22}, Side::kLegacy,
            {period(66758.39141791567, 133516.78283583134), kMHz, 800, true, 1790, 1067}),
      Split({23}, Side::kLegacy,
            {period(66492.99492953025, 132985.9898590605), kMHz, 800, true, 1810, 1051}),
      Split({25}, Side::kLegacy, {period(63063, 126126), x16, 848, true, 1274, 791}),
      Split({26, 29}, Side::kLegacy, {period(119007.5, 238015), x16, 800, true, 1810, 1051}),
      Split({16, 18, 21, 27, 30}, Side::kPacked,
            {period(66104.11923286448, 132208.23846572897), kMHz, 800, true, 1796, 1053}),
      Split({16, 18}, Side::kLegacy,
            {period(66758.39141791567, 133516.78283583134), kMHz, 800, true, 1790, 1067}),
      Split({21, 27, 30}, Side::kLegacy,
            {period(66492.99492953025, 132985.9898590605), kMHz, 800, true, 1810, 1051}),
      Split({32}, Side::kBoth,
            {period(82334.37163889318, 164668.74327778636), kMHz, 1100, true, 1920, 1227}),
      Split({34}, Side::kPacked,
            {period(63357.265578075465, 126714.53115615093, FastWhen::kLevelNot0), kMHz, 1251, true,
             2288, 817}),
      Split({36}, Side::kPacked,
            {period(106012.13839728458, 212024.27679456916, FastWhen::kLevelNot0), kMHz, 1530, true,
             2894, 1048}),
      Split({36}, Side::kLegacy,
            {period(106012.13839728458, 212024.27679456916, FastWhen::kLevelNot0), kMHz, 1530,
             false, 2894, 1048}),
      {{34},
       Side::kLegacy,
       ExposureForm::kSingleFrame,
       {},
       {},
       {{2544, 5088, FastWhen::kLevelNot0}, 871}},
      {{38},
       Side::kBoth,
       ExposureForm::kSingleFrame,
       {},
       {},
       {{3032, 6064, FastWhen::kLevelNot0}, 733}},
      {{24, 41}, Side::kBoth, ExposureForm::kResolutionDependent},
  };
  // The two maps are counted apart because a dual row must be described once for each of them.
  std::vector<int> packed_seen(42, 0), legacy_seen(42, 0);
  for (const FormGroup& g : groups) {
    for (int r : g.rows) {
      for (bool packed : {true, false}) {
        // Skips the map that the group does not describe. kBoth equals neither side, so such a
        // group is checked against both maps.
        if (g.side == (packed ? Side::kLegacy : Side::kPacked)) continue;
        SCOPED_TRACE(::testing::Message() << "CcdA" << r << (packed ? " packed" : " legacy"));
        const MapExposure& m = packed ? Row(r).packed : Row(r).legacy;
        ++(packed ? packed_seen : legacy_seen).at(size_t(r - 1));
        // A wrong form ends the whole test here, since the constants to compare are chosen by the
        // form and would say nothing about another one. The coverage check below is then not
        // reached.
        ASSERT_EQ(m.form, g.form);
        if (g.form == ExposureForm::kFrameLength) {
          EXPECT_EQ(m.frame_length, g.frame_length);
        } else if (g.form == ExposureForm::kFrameSplit) {
          EXPECT_EQ(m.split, g.split);
        } else if (g.form == ExposureForm::kSingleFrame) {
          EXPECT_EQ(m.single, g.single);
        }
      }
    }
  }
  for (int r = 1; r <= 42; ++r) {
    SCOPED_TRACE(::testing::Message() << "CcdA" << r);
    // A legacy row must have no packed entry and a packed row no legacy entry, while a dual row
    // needs exactly one of each. This catches both a missing map and one described twice.
    EXPECT_EQ(packed_seen.at(size_t(r - 1)), Row(r).map == CcdAfeMap::kLegacy ? 0 : 1);
    EXPECT_EQ(legacy_seen.at(size_t(r - 1)), Row(r).map == CcdAfeMap::kPacked ? 0 : 1);
  }
}

// CcdA34's packed period is 818 lines of 154.90773979969552 us, halved at the fast levels.
TEST(CcdRowColumns, CcdA34PeriodIsItsLineCountTimesItsLineTime) {
  // The comparison is exact, so the table has to hold the very double this product gives, not a
  // value rounded to fewer digits. Halving a double of this size loses nothing, so the fast period
  // can be held to the same standard.
  EXPECT_EQ(Row(34).packed.split.period.slow, 818 * 154.90773979969552);
  EXPECT_EQ(Row(34).packed.split.period.fast, 818 * 154.90773979969552 / 2);
}

TEST(CcdByLevel, FastLevelsFollowTheRule) {
  const ByLevel not0{1, 2, FastWhen::kLevelNot0};
  const ByLevel only1{1, 2, FastWhen::kLevel1};
  const ByLevel every{1, 2, FastWhen::kEveryLevel};
  // Each inner row is one level, with its columns in the order not0, only1, every; 1 is the fast
  // value and 2 the slow one. Levels 2 and 3 separate the first two rules, which agree at levels 0
  // and 1.
  const double expected[][3] = {{2, 2, 1}, {1, 1, 1}, {1, 2, 1}, {1, 2, 1}};  // levels 0 .. 3
  for (uint16_t level = 0; level < 4; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(not0.At(level), expected[level][0]);
    EXPECT_EQ(only1.At(level), expected[level][1]);
    EXPECT_EQ(every.At(level), expected[level][2]);
  }
}

// ---- Exposure writes ----------------------------------------------------------------

struct ExposureCase {
  const char* what;
  int row;
  // Cases name only the inputs that matter and leave the rest at their defaults. As the expected
  // writes show, leaving out speed_level selects the slow clock where the form has one, leaving
  // out packed_afe selects a dual row's legacy map, and leaving out resolution means index 0.
  ExposureInputs in;
  CcdWrites writes;
};

// Compares complete write lists, so an extra, missing or reordered write fails the case as surely
// as a wrong value. The trace names the row and the case, because all cases of a test share this
// one expectation.
void ExpectExposureCases(std::initializer_list<ExposureCase> cases) {
  for (const ExposureCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "CcdA" << c.row << ": " << c.what);
    EXPECT_EQ(ShownWrites(ExposureWrites(Row(c.row), c.in)), ShownWrites(c.writes));
  }
}

TEST(CcdExposureWrites, FrameLengthGrowsWithTheExposure) {
  // The line count is truncated: 10000 us * 28.6364 / 1834 = 156.14 gives 156 lines, and the
  // shutter becomes (1054 - 156) * 4096 = 3678208. When the exposure does not fit in the minimum
  // frame, the frame grows to lines + 1, so the shutter is left at one line, 4096. That is the
  // case at 100 ms, where 1561 lines need a frame of 1562.
  ExpectExposureCases({
      {"10 ms fast: 156 lines in the minimum frame",
       28,
       {.time_us = 10000, .speed_level = 1},
       FrameLengthList(3678208, 1054)},
      {"100 ms fast: 1561 lines, one more in the frame",
       28,
       {.time_us = 100000, .speed_level = 1},
       FrameLengthList(4096, 1562)},
      {"10 ms at the slow clock",
       28,
       {.time_us = 10000, .speed_level = 0},
       FrameLengthList((1054 - 78) * 4096, 1054)},
      {"counted at 2288 clocks a line",
       35,
       {.time_us = 10000, .speed_level = 1},
       FrameLengthList((818 - 125) * 4096, 818)},
      {"28 MHz clock, t x f / L",
       5,
       {.time_us = 100000, .speed_level = 1},
       FrameLengthList(4096, 2916 + 1)},
      {"index 0: at least 2060 lines",
       40,
       {.time_us = 1000, .speed_level = 1, .resolution = 0},
       FrameLengthList((2060 - 8) * 4096, 2060)},
      {"index 1: at least 1066 lines",
       42,
       {.time_us = 1000, .speed_level = 1, .resolution = 1},
       FrameLengthList((1066 - 8) * 4096, 1066)},
      {"240 s: the high word carries the frame length",
       1,
       {.time_us = 240000000, .speed_level = 1},
       FrameLengthList(4096, 8133415 + 1)},
  });
}

// CcdA09 and CcdA10 take line length and minimum frame length from their timing; CcdA10
// runs the fast clock at every level. A timing not loaded yet counts no lines.
TEST(CcdExposureWrites, TimingRowsCountWithTheTimingsLengths) {
  // With a line length of 1000 clocks, 10 ms at the fast clock is 286.364 lines, cut to 286. With
  // a line length of 0 the count is 0 rather than a division by zero, so the shutter covers the
  // full 400 lines.
  ExpectExposureCases({
      {"t x f / L",
       9,
       {.time_us = 10000, .speed_level = 1, .line_length = 1000, .frame_length = 400},
       FrameLengthList((400 - 286) * 4096, 400)},
      {"slow clock at level 0",
       9,
       {.time_us = 10000, .speed_level = 0, .line_length = 1000, .frame_length = 400},
       FrameLengthList((400 - 143) * 4096, 400)},
      {"fast clock at level 0",
       10,
       {.time_us = 100000, .speed_level = 0, .line_length = 1000, .frame_length = 400},
       FrameLengthList(4096, 2863 + 1)},
      {"fast clock at level 3",
       10,
       {.time_us = 100000, .speed_level = 3, .line_length = 1000, .frame_length = 400},
       FrameLengthList(4096, 2863 + 1)},
      {"no line length yet",
       10,
       {.time_us = 100000, .speed_level = 3, .line_length = 0, .frame_length = 400},
       FrameLengthList(400 * 4096, 400)},
  });
}

// CcdA03 and CcdA04 count from 520 clocks into the line and write the gap to the line's
// end to register 104; a gap under 125 clocks is written as 107.
TEST(CcdExposureWrites, FromClockFormWritesTheGapToTheLineEnd) {
  // Register 104 goes between the shutter line and the FPGA writes, hence the insert at position
  // 1. Since 8193 is 8192 + 1, the value holds the gap from bit 13 upwards and the gap less 18
  // below it; 884 clocks become 7242594.
  auto list = [](uint32_t lines, uint32_t frame, uint32_t gap) {
    CcdWrites w = FrameLengthList((frame - lines) * 4096, frame);
    w.insert(w.begin() + 1, AfePacked(104, gap * 8193 - 18, false));
    return w;
  };
  // For 12028 us, the clocks are 12028 * 28.6364 = 344438.6, less 520 gives 343918.6, which is 343
  // lines and 918 clocks. The gap to the end of a 1000-clock line is then 82, below 125, so 107 is
  // written. This form counts at 28.6364 MHz even where the case leaves the speed level out. The
  // 240 s case reaches about 6.87 billion clocks, more than 32 bits can hold, so the clock count
  // must not be narrowed.
  ExpectExposureCases({
      {"343 lines, 116 clocks into the next",
       3,
       {.time_us = 12000, .line_length = 1000, .frame_length = 500},
       list(343, 500, 884)},
      {"918 clocks in: a short gap",
       4,
       {.time_us = 12028, .line_length = 1000, .frame_length = 500},
       list(343, 500, 107)},
      {"240 s: the remainder stays within the line",
       3,
       {.time_us = 240000000, .speed_level = 3, .line_length = 1000, .frame_length = 500},
       list(6872735, 6872736, 520)},
      {"no line length yet",
       3,
       {.time_us = 12000, .line_length = 0, .frame_length = 500},
       list(0, 500, 107)},
  });
}

TEST(CcdExposureWrites, FrameSplitCountsFramesAndTheLastFramesLine) {
  ExpectExposureCases({
      {"1 ms slow: line 7",
       23,
       {.time_us = 1000, .speed_level = 0},
       {Afe(98, 0, false), Afe(99, 4276224)}},
      {"200 ms slow: a frame and line 529",
       23,
       {.time_us = 200000, .speed_level = 0},
       {Afe(98, 1, false), Afe(99, 2138112)}},
      {"a remainder below the offset gives line 0",
       23,
       {.time_us = 50, .speed_level = 0},
       {Afe(98, 0, false), Afe(99, 1051 * 4096)}},
      {"fast period only at level 1",
       11,
       {.time_us = 20000, .speed_level = 1},
       {Afe(98, 1, false), Afe(99, (499 - 233) * 4096)}},
      {"integer clock x16 at level 1",
       25,
       {.time_us = 100000, .speed_level = 1},
       {Afe(98, 1, false), Afe(99, (791 - 463) * 4096)}},
      {"integer clock x8 at level 0",
       29,
       {.time_us = 100000, .speed_level = 0},
       {Afe(98, 0, false), Afe(99, (1051 - 441) * 4096)}},
  });
}

// A dual row writes the map its packed flag selects, with that map's constants.
TEST(CcdExposureWrites, DualRowsWriteTheMapTheFlagSelects) {
  ExpectExposureCases({
      {"packed",
       21,
       {.time_us = 1000, .packed_afe = true},
       {AfePacked(99, 0x1000, false), AfePacked(100, (1053 - 7) * 4096)}},
      {"legacy",
       21,
       {.time_us = 1000, .packed_afe = false},
       {Afe(98, 0, false), Afe(99, (1051 - 7) * 4096)}},
      {"packed takes the offset off",
       36,
       {.time_us = 1018, .packed_afe = true},
       {AfePacked(99, 0x1000, false), AfePacked(100, (1048 - 4) * 4096)}},
      {"legacy keeps the offset",
       36,
       {.time_us = 1018, .packed_afe = false},
       {Afe(98, 0, false), Afe(99, (1048 - 5) * 4096)}},
      {"line past the top holds at 0",
       36,
       {.time_us = 848097, .packed_afe = false},
       {Afe(98, 3, false), Afe(99, 0)}},
  });
}

// CcdA34 runs the map of its AFE form byte whatever the flag held, and the flag follows.
TEST(CcdExposureWrites, CcdA34FollowsItsAfeForm) {
  // The flag is set against the form byte in the first two cases, so code that still looked at the
  // flag would choose the wrong map. The two maps also differ in form: the packed one splits into
  // frames, and the legacy one writes a single shutter register with no frame count.
  ExpectExposureCases({
      {"form 1: packed frame split",
       34,
       {.time_us = 1000, .packed_afe = false, .afe_form = 1},
       {AfePacked(99, 0x1000, false), AfePacked(100, (817 - 5) * 4096)}},
      {"form 0: legacy single frame",
       34,
       {.time_us = 1000, .packed_afe = true, .afe_form = 0},
       {Afe(99, (871 - 5) * 4096)}},
      {"form 2 is not the packed form",
       34,
       {.time_us = 1000, .speed_level = 1, .afe_form = 2},
       {Afe(99, (871 - 11) * 4096)}},
  });
  // For CcdA34 the flag is computed from the form byte alone. CcdA36 is the counter-example: it is
  // a dual row as well, but its form byte has no say and the flag passed in comes back.
  EXPECT_TRUE(ExposurePackedAfe(Row(34), {.packed_afe = false, .afe_form = 1}));
  EXPECT_FALSE(ExposurePackedAfe(Row(34), {.packed_afe = true, .afe_form = 0}));
  EXPECT_TRUE(ExposurePackedAfe(Row(36), {.packed_afe = true, .afe_form = 0}));
}

// A frame or more gives the longest shutter of one frame; the count is held at the frame
// before it is narrowed to 16 bits.
TEST(CcdExposureWrites, SingleFrameHoldsAtOneFrame) {
  // Lines are clocks at 28.6364 MHz over the row's line length, so 7 s on CcdA38 is 7000000 *
  // 28.6364 / 3032 = 66113 lines. Narrowed to 16 bits too early, that would be 577, which is below
  // 733 and would pass for a short exposure. Holding it at 733 first gives a shutter of 0.
  ExpectExposureCases({
      {"legacy, 1 ms slow", 34, {.time_us = 1000}, {Afe(99, (871 - 5) * 4096)}},
      {"legacy, one frame slow", 34, {.time_us = 154757}, {Afe(99, 0)}},
      {"legacy, the longest exposure", 34, {.time_us = 240000000, .speed_level = 1}, {Afe(99, 0)}},
      {"packed map, 1 ms fast",
       38,
       {.time_us = 1000, .speed_level = 1, .packed_afe = true},
       {AfePacked(100, (733 - 9) * 4096)}},
      {"legacy map, 1 ms slow", 38, {.time_us = 1000}, {Afe(99, (733 - 4) * 4096)}},
      {"7 s: 66113 lines, not 577",
       38,
       {.time_us = 7000000, .speed_level = 1, .packed_afe = true},
       {AfePacked(100, 0)}},
  });
}

// CcdA24 and CcdA41: frame height by index and map, line time by map, the fast period
// only at level 1.
TEST(CcdExposureWrites, ResolutionDependentFrames) {
  ExpectExposureCases({
      {"packed index 0, 1 s",
       24,
       {.time_us = 1000000, .packed_afe = true},
       {AfePacked(99, 2 + 0x1000, false), AfePacked(100, 1741 * 4096)}},
      {"legacy index 0, 1 s", 41, {.time_us = 1000000}, {Afe(98, 2, false), Afe(99, 1699 * 4096)}},
      {"packed index 0, 1 s at level 1",
       41,
       {.time_us = 1000000, .speed_level = 1, .packed_afe = true},
       {AfePacked(99, 4 + 0x1000, false), AfePacked(100, 1423 * 4096)}},
      {"packed index 1: 1066 lines",
       41,
       {.time_us = 1000, .packed_afe = true, .resolution = 1},
       {AfePacked(99, 0x1000, false), AfePacked(100, (1066 - 4 - 1) * 4096)}},
      {"legacy index 1: 938 lines",
       24,
       {.time_us = 1000, .resolution = 1},
       {Afe(98, 0, false), Afe(99, (938 - 4 - 1) * 4096)}},
      {"a remainder on the frame's last line holds at 0",
       24,
       {.time_us = 928267, .packed_afe = true},
       {AfePacked(99, 1 + 0x1000, false), AfePacked(100, 0)}},
  });
}

// CcdA31 clamps to 127 us ... 60 s and then writes as CcdA28.
TEST(CcdExposureWrites, CcdA31ClampsThenWritesAsCcdA28) {
  // Pairs of the time asked for and the time that must be written: two below the lower limit, one
  // inside the range and one above the upper limit.
  const std::pair<uint32_t, uint32_t> cases[] = {
      {100, 127}, {0, 127}, {5000, 5000}, {70000000, 60000000}};
  for (auto [asked, written] : cases) {
    SCOPED_TRACE(asked);
    // CcdA28 can serve as the reference because both rows have the same clock, line length and
    // minimum frame lengths, so the clamp is the only difference left. If the constants of either
    // row change, this comparison no longer isolates it.
    EXPECT_EQ(ShownWrites(ExposureWrites(Row(31), {.time_us = asked, .speed_level = 1})),
              ShownWrites(ExposureWrites(Row(28), {.time_us = written, .speed_level = 1})));
  }
  // CcdA28 itself writes 70 s as asked.
  EXPECT_NE(ShownWrites(ExposureWrites(Row(28), {.time_us = 70000000, .speed_level = 1})),
            ShownWrites(ExposureWrites(Row(28), {.time_us = 60000000, .speed_level = 1})));
}

}  // namespace
}  // namespace ostrel::models::ccd
