// The table-driven 0x2402 cameras' arithmetic: speed tables of F132 and 6122 by level and
// resolution (past the tables), exposure lines with the line-length 0 and 32-bit rows,
// gain factor codes in 1/32 steps with the floor, the readout windows by resolution and
// the speed lists.
#include "models/cmos_b/model_f132_arithmetic.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace ostrel::models::cmos_b {
namespace {

using PairsF132 = std::vector<std::pair<uint16_t, uint16_t>>;

// Keeps register and value and drops the target, so the comparisons below see a wait only as its
// 0xFFFF register with the milliseconds as value.
PairsF132 PairsOfF132(const HwList& list) {
  PairsF132 out;
  for (const HwTriple& t : list.triples()) out.emplace_back(t.reg, t.value);
  return out;
}

// Level 9 of F132 takes the same row as level 5, while 6122 has no such fallback: level 5 or index
// 2 gives line length 0 with divider and clock still set by the level (8 and 32 at levels 0 to 2,
// 6 and 40 from 3 on).
TEST(TableStart2402Speed, DividerLineAndClockByLevelAndIndex) {
  const struct {
    SpeedsF132 table;
    uint8_t index;
    uint16_t level;
    SpeedF132 want;
  } cases[] = {
      {SpeedsF132::kF132, 0, 0, {5, 2600, 48}}, {SpeedsF132::kF132, 1, 0, {5, 1930, 48}},
      {SpeedsF132::kF132, 0, 5, {5, 1600, 48}}, {SpeedsF132::kF132, 1, 5, {5, 1480, 48}},
      {SpeedsF132::kF132, 0, 9, {5, 1600, 48}}, {SpeedsF132::k6122, 0, 0, {8, 2100, 32}},
      {SpeedsF132::k6122, 1, 2, {8, 1600, 32}}, {SpeedsF132::k6122, 0, 3, {6, 2100, 40}},
      {SpeedsF132::k6122, 1, 4, {6, 1800, 40}}, {SpeedsF132::k6122, 0, 5, {6, 0, 40}},
      {SpeedsF132::k6122, 2, 1, {8, 0, 32}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SpeedOfF132(c.table, c.index, c.level), c.want)
        << int(c.table) << " index " << int(c.index) << " level " << c.level;
  }
}

TEST(TableStart2402Exposure, RoundedLines) {
  const struct {
    uint32_t time_us, clock, line;
    uint16_t lines;
  } cases[] = {
      {10000, 48, 2600, 185},         // (480,000 + 1300) / 2600
      {10000, 40, 2100, 190},         // 6122 level 3
      {10000, 32, 2100, 152},         // 6122 level 0
      {1000000, 48, 0, 0},            // line length 0
      {0xFFFFFFFF, 48, 1, 0},         // past 32 bits
      {0, 48, 2600, 0},
      {1000000, 48, 1480, 32432},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LinesOfF132(c.time_us, c.clock, c.line), c.lines) << c.time_us << " " << c.line;
  }
}

// A code is the factor times 32, so 150 % is 1.5 x 32 = 48 in the first two registers. The last
// two carry a larger factor even at 100 %, 38 and 41 against 32.
TEST(TableStart2402Gain, FactorCodesWithTheFloor) {
  EXPECT_EQ(PairsOfF132(GainListF132(150)), (PairsF132{{0x3056, 48}, {0x305C, 48}, {0x305A, 57}, {0x3058, 62}}));
  EXPECT_EQ(PairsOfF132(GainListF132(100)), (PairsF132{{0x3056, 32}, {0x305C, 32}, {0x305A, 38}, {0x3058, 41}}));
  EXPECT_EQ(PairsOfF132(GainListF132(40)), PairsOfF132(GainListF132(100))) << "below 100 % as 100 %";
  EXPECT_EQ(GainFactorCodeF132(2.5), 80);
  EXPECT_EQ(GainFactorCodeF132(1.03125), 33);
}

// The end values follow the index, not one formula: index 0 ends at 1280 - 1 and 960 + 1, index 1
// at 2 x 640 + 1 and 2 x 480 + 3, and index 2 at the plain 320 and 240.
TEST(TableStart2402Window, ByResolution) {
  EXPECT_EQ(PairsOfF132(ReadoutWindowF132(0, 1280, 960)),
            (PairsF132{{0x3004, 0}, {0x3008, 1279}, {0x3002, 2}, {0x3006, 961}, {0x300A, 1000}, {0x3032, 0},
                       {0x301A, 0x10DC}}));
  EXPECT_EQ(PairsOfF132(ReadoutWindowF132(1, 640, 480)),
            (PairsF132{{0x3004, 0}, {0x3008, 1281}, {0x3002, 2}, {0x3006, 963}, {0x300A, 1000}, {0x3032, 2},
                       {0x301A, 0x10DC}}));
  EXPECT_EQ(PairsOfF132(ReadoutWindowF132(2, 320, 240)),
            (PairsF132{{0x3004, 0}, {0x3008, 320}, {0x3002, 0}, {0x3006, 240}, {0x300A, 400}, {0x3032, 0},
                       {0x301A, 0x10DC}}));
}

// F132's list carries only the line length, so its divider 5 and clock 48 appear nowhere in it.
// 6122's list writes the divider to 0x302A, between the two 0x301A writes that enclose the change.
TEST(TableStart2402Speed, ListsOfBothCameras) {
  const HwList f = SpeedListF132(SpeedsF132::kF132, {5, 2400, 48});
  EXPECT_EQ(PairsOfF132(f), (PairsF132{{0x0100, 0}, {0x300C, 2400}, {0xFFFF, 20}, {0x0100, 0x0100}, {0xFFFF, 30}}));
  const HwList s = SpeedListF132(SpeedsF132::k6122, {6, 2100, 40});
  EXPECT_EQ(PairsOfF132(s), (PairsF132{{0x301A, 0x10D8}, {0x3030, 0x28}, {0x302E, 2}, {0x302C, 2}, {0x302A, 6},
                                       {0xFFFF, 10}, {0x300C, 2100}, {0xFFFF, 10}, {0x301A, 0x10DE}, {0xFFFF, 20}}));
}

}  // namespace
}  // namespace ostrel::models::cmos_b
