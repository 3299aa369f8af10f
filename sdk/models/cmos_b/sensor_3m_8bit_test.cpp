// The 3.1 MP / 2 MP 8-bit-address sensor's arithmetic against the cameras' numbers: lines
// of the shutter by resolution, blanking, window width and level, the line-length 0 row and
// the 32-bit overflow; gain codes with the floor; region alignment by resolution; the
// window, clock and blanking rows of a region, levels and indexes without a cell; the
// still windows.
#include "models/common/linear_tables.h"
#include "models/cmos_b/sensor_3m_8bit.h"
#include "models/frame/gain_codes.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>
#include <vector>

namespace ostrel::models::cmos_b {
namespace {

using Pairs3m = std::vector<std::pair<uint16_t, uint16_t>>;

// Drops the target of each triple, so comparisons through this helper check registers, values and
// order but not where a row is sent. Tests that care about waits compare whole triples instead.
Pairs3m SensorPairs3m(const HwList& list) {
  Pairs3m out;
  for (const HwTriple& t : list.triples()) out.emplace_back(t.reg, t.value);
  return out;
}

// Each case fixes one branch of the formula. Level 3 at index 0 is 1299 + 369 + 2048 = 3716
// undivided; the small window at index 1 sums to 10 + 695 = 705, so the base 1305 wins and level 0
// makes it 5220.
TEST(Sensor3mShutter, LineByResolutionBlankingWidthAndLevel) {
  const struct {
    const char* name;
    uint8_t index;
    uint16_t hb, width, level;
    uint32_t want;
  } cases[] = {
      {"index 0 level 0 Hb 899 width 2048", 0, 899, 2048, 0, 13264},
      {"index 0 level 1 halves the divider", 0, 899, 2048, 1, 6632},
      {"index 0 level 2", 0, 899, 2048, 2, 6632},
      {"index 0 level 3 undivided", 0, 1299, 2048, 3, 3716},
      {"index 0 small window: base line 647", 0, 0, 100, 3, 647},
      {"index 1 offset 695", 1, 349, 1024, 5, 2068},
      {"index 1 small window: base 1305", 1, 0, 10, 0, 5220},
      {"index 2 offset 1013", 2, 349, 680, 4, 2042},
      {"index 2 small: base 1947", 2, 0, 6, 0, 7788},
      {"index above 2 takes index 2's", 7, 0, 6, 3, 1947},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShutterLine3m(c.index, c.hb, c.width, c.level), c.want);
  }
}

// The pair 138 and 139 us straddles half a line of 13264 clocks: 6624 + 6632 stays below one line,
// 6672 + 6632 passes it. The last case needs 48 times the 32-bit maximum and so answers 0.
TEST(Sensor3mShutter, LinesRoundToTheNearestAndGuardTheirEdges) {
  const struct {
    const char* name;
    uint32_t time_us, line, want;
  } cases[] = {
      {"10,000 us at 13264 clocks", 10000, 13264, 36},
      {"F200 index 0 level 0: 9400", 10000, 9400, 51},
      {"F200 index 1 level 5: 1600", 10000, 1600, 300},
      {"F200 2 s at 1600: within 16 bits", 2000000, 1600, 60000},
      {"under half a line gives 0", 138, 13264, 0},
      {"past half a line rounds up", 139, 13264, 1},
      {"line length 0 gives 0 lines", 10000, 0, 0},
      {"longest exposure at the shortest line", 0xFFFFFFFFu, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShutterLines3m(c.time_us, c.line), c.want);
  }
  // The register takes the low 16 bits of a count it cannot hold.
  EXPECT_EQ(SensorPairs3m(ShutterList3m(2000000, 647)), (Pairs3m{{0x09, (2000000u * 48 + 323) / 647 & 0xFFFF}}));
}

// The values sit on the segment borders: 420 % gives v = 63, the last direct code; 427 % gives 64,
// the first halved one (64 + 32); 853 % gives 127, the last that fits; 854 % gives 128 and falls
// back to unity.
TEST(Sensor3mGain, CodesWithTheFloor) {
  const struct {
    uint16_t percent, code;
  } cases[] = {
      {100, 15}, {0, 15},   {6, 15},   {99, 15},  {300, 45}, {420, 63},
      {427, 64 + 32}, {500, 64 + 37}, {853, 64 + 63}, {854, 15}, {65535, 15},
      // Below unity counts as unity: no attenuating code.
      {50, 15}, {200, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(GainCodeOf(kGain3m, c.percent), c.code);
  }
  // 0x165 is 0x100 + 101, the code of 500 %; all four channels must carry it, in register order.
  EXPECT_EQ(SensorPairs3m(GainList3m(500)), (Pairs3m{{0x2B, 0x165}, {0x2C, 0x165}, {0x2D, 0x165}, {0x2E, 0x165}}));
  EXPECT_EQ(SensorPairs3m(GainList3m(100)), (Pairs3m{{0x2B, 0x10F}, {0x2C, 0x10F}, {0x2D, 0x10F}, {0x2E, 0x10F}}));
  EXPECT_EQ(SensorPairs3m(GainList3m(300))[0].second, 0x12D);
  // The C2630 camera's word list carries the same pairs.
  const std::array<uint16_t, 8> words = GainWords3m(500);
  // Rebuilds pairs from the flat words so that both forms of the gain list are held to the same
  // content.
  Pairs3m pairs;
  for (size_t i = 0; i < words.size(); i += 2) pairs.emplace_back(words[i], words[i + 1]);
  EXPECT_EQ(pairs, SensorPairs3m(GainList3m(500)));
}

// Covers each column step, with left and top going down and right and bottom going up. The
// all-zero case matters because WindowOf3m reads that rectangle as the whole frame, so alignment
// must not disturb it.
TEST(Sensor3mRegion, AlignmentByResolution) {
  const struct {
    const char* name;
    uint8_t index;
    RoiRect in, want;
  } cases[] = {
      {"index 0: rows even, columns free", 0, {3, 3, 101, 11}, {3, 2, 101, 12}},
      {"index 1: columns even", 1, {3, 5, 101, 9}, {2, 4, 102, 10}},
      {"index 2: columns to multiples of 6", 2, {7, 1, 13, 3}, {6, 0, 18, 4}},
      {"already aligned stays", 2, {6, 2, 12, 4}, {6, 2, 12, 4}},
      {"all zero stays all zero", 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(AlignRoi3m(c.in, c.index), c.want);
  }
}

// Expected rows are compared in order, so moving a register within the list fails here. For the
// A310 region, factor 3 gives row start 3 x 2 + 22 = 28, column start 3 x 6 + 36 = 54, and counts
// 3 x 4 - 1 = 11 and 3 x 12 - 1 = 35.
TEST(Sensor3mRegion, WindowClockAndBlankingRows) {
  const struct {
    const char* name;
    RoiRect rect;
    uint8_t index;
    uint16_t level;
    // A reference is enough because both blanking tables have static storage.
    const BlankingTable3m& table;
    Pairs3m want;
    uint16_t hb, width;
  } cases[] = {
      {"1186 whole frame index 0 level 0",
       {}, 0, 0, Blanking1186(),
       {{0x01, 20}, {0x02, 32}, {0x03, 1535}, {0x04, 2047}, {0x22, 0}, {0x23, 0}, {0x0A, 0x8002}, {0x05, 899}, {0x06, 100}},
       899, 2048},
      {"1186 region index 1 level 3",
       {10, 4, 110, 14}, 1, 3, Blanking1186(),
       {{0x01, 28}, {0x02, 52}, {0x03, 19}, {0x04, 199}, {0x22, 0x11}, {0x23, 0x11}, {0x0A, 0x8000}, {0x05, 549}, {0x06, 250}},
       549, 100},
      {"A310 region index 2 level 5",
       {6, 2, 18, 6}, 2, 5, BlankingA310(),
       {{0x01, 28}, {0x02, 54}, {0x03, 11}, {0x04, 35}, {0x22, 0x22}, {0x23, 0x22}, {0x0A, 0x8000}, {0x05, 257}, {0x06, 40}},
       257, 12},
      {"A310 index 1 level 2: middle clock",
       {}, 1, 2, BlankingA310(),
       {{0x01, 20}, {0x02, 32}, {0x03, 1535}, {0x04, 2047}, {0x22, 0x11}, {0x23, 0x11}, {0x0A, 0x8001}, {0x05, 81}, {0x06, 50}},
       81, 1024},
      {"level above 5: window, no clock, blanking 0",
       {}, 0, 6, Blanking1186(),
       {{0x01, 20}, {0x02, 32}, {0x03, 1535}, {0x04, 2047}, {0x22, 0}, {0x23, 0}, {0x05, 0}, {0x06, 0}},
       0, 2048},
      {"index above 2: blanking 0 only", {}, 3, 0, Blanking1186(), {{0x05, 0}, {0x06, 0}}, 0, 2048},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The full size is given in output pixels, so 1024 x 768 at index 1 still yields the sensor
    // counts 2047 and 1535. Index 3 takes the index 0 size, which shows that the width is answered
    // even when no window is written.
    const uint32_t full_w = c.index == 1 ? 1024 : c.index == 2 ? 680 : 2048;
    const uint32_t full_h = c.index == 1 ? 768 : c.index == 2 ? 510 : 1536;
    const Window3m w = WindowOf3m(c.rect, c.index, c.level, c.table, full_w, full_h, 2);
    EXPECT_EQ(SensorPairs3m(w.rows), c.want);
    EXPECT_EQ(w.hb, c.hb);
    EXPECT_EQ(w.width, c.width);
  }
}

TEST(Sensor3mStill, WindowsRunTheSlowestClock) {
  for (uint8_t index = 0; index < 3; ++index) {
    SCOPED_TRACE(int(index));
    const StillWindow3m s = StillWindowOf3m(index);
    // Asserted rather than expected, since the lines below index the span up to element 13.
    ASSERT_EQ(s.table.size(), 14u);
    EXPECT_EQ(s.table[12], 0x0A);
    EXPECT_EQ(s.table[13], 0x8002);
  }
  // Odd elements are values: element 1 is the row start (22 at index 2) and element 9 the row
  // mode.
  EXPECT_EQ(StillWindowOf3m(2).table[1], 0x0016);
  EXPECT_EQ(StillWindowOf3m(1).table[9], 0x11);
  EXPECT_EQ(StillWindowOf3m(0).blanking, (Blanking3m{899, 100}));
  EXPECT_EQ(StillWindowOf3m(2).blanking, (Blanking3m{349, 150}));
  EXPECT_EQ(StillWindowOf3m(2).width, 680);
  // Past the last resolution the table, blanking and width must all be empty or zero together.
  const StillWindow3m none = StillWindowOf3m(3);
  EXPECT_TRUE(none.table.empty());
  EXPECT_EQ(none.blanking, (Blanking3m{0, 0}));
  EXPECT_EQ(none.width, 0);
}

TEST(Sensor3mTables, LinearTableAndStartTable) {
  const auto lin = LinearTable3m();
  // The size must hold before the fixed entries are read.
  ASSERT_EQ(lin.size(), 256u);
  EXPECT_EQ(lin[6], 4);
  EXPECT_EQ(lin[9], 8);
  EXPECT_EQ(lin[173], 173);
  EXPECT_EQ(lin[174], 174);
  EXPECT_EQ(lin[255], 255);
  // The curve may stay level but never fall; the loop starts at 1 because each entry is compared
  // with the one before it.
  for (size_t i = 1; i < lin.size(); ++i) EXPECT_LE(lin[i - 1], lin[i]) << i;
  HwList rows(2);
  AppendWords3m(rows, StartTable3m());
  ASSERT_EQ(rows.triples().size(), 11u);
  // Whole triples are compared here because a wait is told from a sensor row by its target. Entry
  // 2 is the pause while reset is held.
  EXPECT_EQ(rows.triples()[2], (HwTriple{kTargetWait, kTargetWait, 10}));
  EXPECT_EQ(rows.triples()[9], (HwTriple{2, 0x4E, 0x30}));
}

// Level 9 must give the same 300 lines as level 5, since LineF200 clamps it. Index 0 level 3 is
// (480000 + 1175) / 2350 = 204.
TEST(SensorF200, LinesSpeedRowsAndWindow) {
  const struct {
    uint8_t index;
    uint16_t level;
    uint32_t time_us, lines;
  } lines[] = {
      {0, 0, 10000, 51},      {1, 5, 10000, 300},     {1, 9, 10000, 300},   {0, 3, 10000, 204},
      {1, 5, 2000000, 60000}, {0, 0, 2000000, 10213}, {2, 0, 10000, 234},
  };
  for (const auto& c : lines) {
    SCOPED_TRACE(std::to_string(c.index) + " " + std::to_string(c.level));
    EXPECT_EQ(ShutterLines3m(c.time_us, LineF200(c.index, c.level)), c.lines);
  }
  // At the record's longest exposure every level and resolution stays within 16 bits.
  for (uint8_t index = 0; index < 3; ++index) {
    // Level 6 is included to cover the clamp. The bound is met exactly by the shortest line: 2 s
    // at 1600 clocks is 60000 lines, below the 65535 the shutter register holds.
    for (uint16_t level = 0; level < 7; ++level) EXPECT_LE(ShutterLines3m(2000000, LineF200(index, level)), 60000u);
  }
  EXPECT_EQ(SensorPairs3m(SpeedListF200(0, 0, 2)), (Pairs3m{{0x05, 381}, {0x06, 100}, {0x0A, 0x8002}}));
  EXPECT_EQ(SensorPairs3m(SpeedListF200(1, 4, 2)), (Pairs3m{{0x05, 205}, {0x06, 100}, {0x0A, 0x8000}}));
  EXPECT_EQ(SensorPairs3m(SpeedListF200(2, 2, 2)), (Pairs3m{{0x0A, 0x8001}})) << "no timing value past index 1";
  EXPECT_TRUE(SpeedListF200(0, 6, 2).triples().empty()) << "a level above 5 leaves the speed registers";
  EXPECT_EQ(SensorPairs3m(WindowListF200(1, 2)),
            (Pairs3m{{0x01, 188}, {0x02, 256}, {0x03, 1199}, {0x04, 1599}, {0x22, 0x11}, {0x23, 0x11}}))
      << "800 x 600 keeps the 1600 x 1200 window";
  // Only the four window pairs remain, because indexes above 1 have no read mode to write.
  EXPECT_EQ(SensorPairs3m(WindowListF200(3, 2)).size(), 4u);
  HwList start(2);
  AppendWords3m(start, StartTableF200());
  // Both sleeps, at entries 2 and 4, must be lengthened, while entry 7 shows that an ordinary
  // register keeps its value from the shared start table.
  EXPECT_EQ(start.triples()[2], (HwTriple{kTargetWait, kTargetWait, 30}));
  EXPECT_EQ(start.triples()[4], (HwTriple{kTargetWait, kTargetWait, 30}));
  EXPECT_EQ(start.triples()[7], (HwTriple{2, 0x20, 0}));
}

}  // namespace
}  // namespace ostrel::models::cmos_b
