// The arithmetic of cameras A014, F014 and FC15: exposure lines by rounding, clock factor
// and line length (with the line length 0 and the 16-bit saturation at the first board's
// fastest 4x reduction), line lengths and clock multipliers by board, level, index and
// bin/skip, the windows and read modes, FC15's crops, and the gain codes with their floor.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "models/cmos_b/gain_to_code2.h"
#include "models/cmos_b/model_a014.h"

namespace ostrel::models::cmos_b {
namespace {

using PairsA014 = std::vector<std::pair<uint16_t, uint16_t>>;

// Keeps the list's order and its repeated registers, so a comparison also checks the write order
// and both writes of 0x0104 around a group. Only the register and value of each triple are
// compared.
PairsA014 SensorPairsA014(const HwList& rows) {
  PairsA014 out;
  for (const HwTriple& t : rows.triples()) out.emplace_back(t.reg, t.value);
  return out;
}

TEST(ArithmeticA014, ExposureLinesByRoundingFactorAndLineLength) {
  struct Case {
    const char* what;
    bool second_board;
    uint16_t level;
    uint8_t index;
    uint32_t time_us;
    RoundingA014 rounding;
    uint32_t lines;
    uint16_t reg;
  } cases[] = {
      {"A014 10 ms at 13000", false, 0, 0, 10000, RoundingA014::kNearest, 46, 46},
      {"F014 10 ms at 13000", false, 0, 0, 10000, RoundingA014::kTruncated, 46, 46},
      {"A014 10.8 ms rounds to nearest", false, 0, 0, 10800, RoundingA014::kNearest, 50, 50},
      {"F014 10.8 ms truncates", false, 0, 0, 10800, RoundingA014::kTruncated, 49, 49},
      {"second board level 0, 4x", true, 0, 2, 10000, RoundingA014::kNearest, 120, 120},
      {"first board level 5, 4x, last exposure within 16 bits", false, 5, 2, 1911452, RoundingA014::kNearest, 65535,
       65535},
      {"first board level 5, 4x, from 1,911,453 us saturates", false, 5, 2, 1911453, RoundingA014::kNearest, 65536,
       65535},
      {"F014 below its own corner", false, 5, 2, 1911466, RoundingA014::kTruncated, 65535, 65535},
      {"F014 from 1,911,467 us saturates", false, 5, 2, 1911467, RoundingA014::kTruncated, 65536, 65535},
      {"2 s at the corner stays saturated", false, 5, 2, 2000000, RoundingA014::kNearest, 68571, 65535},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const uint32_t factor = ClockFactorA014(c.second_board, c.level);
    // Binning stays off because on the second board it doubles the line at index 1 and 2, which
    // would halve the 120 lines expected at 4x.
    const uint32_t line = LineLengthA014(c.second_board, c.level, c.index, false);
    const uint32_t lines = LinesA014(c.time_us, factor, line, c.rounding);
    // The count is checked before saturation, since 65535 and 65536 lines both end as 65535 in the
    // register.
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(ExposureRegisterA014(lines), c.reg);
  }
}

// Overflow gives 0 lines, not the largest count; saturation belongs to ExposureRegisterA014 and
// covers only counts that fit 32 bits.
TEST(ArithmeticA014, ALineLengthOfZeroOrACountPastThirtyTwoBitsGivesNoLines) {
  for (const RoundingA014 r : {RoundingA014::kNearest, RoundingA014::kTruncated}) {
    EXPECT_EQ(LinesA014(2000000, 96, 0, r), 0u);
    EXPECT_EQ(LinesA014(0xFFFFFFFFu, 96, 1, r), 0u) << "above 32 bits";
    // A zero time stays 0 under rounding to nearest too: (0 + 1400) / 2800 is 0.
    EXPECT_EQ(LinesA014(0, 96, 2800, r), 0u);
  }
  EXPECT_EQ(ExposureRegisterA014(0), 0);
}

TEST(ArithmeticA014, SecondBoardKeepsOneClockFactorWhileTheLineShrinks) {
  for (uint16_t level = 0; level < 6; ++level) {
    SCOPED_TRACE(level);
    EXPECT_EQ(ClockFactorA014(true, level), 36u);
    if (level > 0) {
      // Level 0 has no predecessor: level - 1 would wrap to 65535 and compare against the 4500
      // fallback.
      EXPECT_LT(LineLengthA014(true, level, 0, false), LineLengthA014(true, uint16_t(level - 1), 0, false));
    }
  }
  // The last two entries are levels past the table, which keep the factor of level 5.
  const uint8_t first[] = {60, 84, 84, 96, 96, 96, 96, 96};
  for (uint16_t level = 0; level < 8; ++level) EXPECT_EQ(ClockFactorA014(false, level), first[level]) << level;
}

// Doubling needs the second board, binning and index 1 or 2 together: 4200 becomes 8400 at index
// 1, while 6600 at index 0 and the first board's 5500 stay as they are. The 4500 fallback is not
// doubled either, as level 9 with binning shows.
TEST(ArithmeticA014, LineLengthAndMultiplierByBoardLevelIndexAndBinning) {
  struct Case {
    bool second_board;
    uint16_t level;
    uint8_t index;
    bool binning;
    uint32_t line;
  } cases[] = {
      {true, 0, 1, false, 4200}, {true, 0, 1, true, 8400},   {true, 0, 0, true, 6600},   {true, 5, 2, true, 3000},
      {true, 3, 2, false, 2100}, {false, 0, 0, false, 13000}, {false, 2, 1, true, 5500}, {false, 5, 2, false, 2800},
      {false, 6, 0, false, 4500}, {true, 9, 1, true, 4500},  {false, 0, 3, false, 4500},
  };
  for (const Case& c : cases) {
    // The index is cast because a uint8_t would stream as a character.
    SCOPED_TRACE(::testing::Message() << c.second_board << " level " << c.level << " index " << int(c.index));
    EXPECT_EQ(LineLengthA014(c.second_board, c.level, c.index, c.binning), c.line);
  }
  // Three quarters of each multiplier is the first board's clock factor at that level (80 to 60,
  // 112 to 84, 128 to 96), so a change to one table without the other breaks this ratio.
  const uint16_t multipliers[] = {80, 112, 112, 128, 128, 128, 128};
  for (uint16_t level = 0; level < 7; ++level) EXPECT_EQ(ClockMultiplierA014(level), multipliers[level]);
  const RowA014& fc15 = RowCModelFC15();
  EXPECT_EQ(CropLineLengthA014(fc15, 0), 1800u);
  EXPECT_EQ(CropLineLengthA014(fc15, 1), 1650u);
  EXPECT_EQ(CropLineLengthA014(fc15, 2), 4500u);
}

// The reductions pull the window ends in: on the first board x ends at 4383, 4381 and 4377 for 1x,
// 2x and 4x. The second board starts two columns earlier and ends two later, with the same rows.
// Binning changes nothing at index 0, and past index 2 the window is the plain resolution from the
// origin, 0 to 639 for a width of 640.
TEST(ArithmeticA014, WindowsAndReadModes) {
  struct Case {
    bool second_board;
    uint8_t index;
    bool binning;
    uint16_t w, h;
    WindowA014 want;
  } cases[] = {
      {true, 0, false, 4096, 3288, {286, 4385, 32, 3319, 4100, 3288, 3434, 0x0241, 0x0111}},
      {true, 1, false, 2048, 1644, {286, 4383, 32, 3317, 2052, 1644, 1800, 0x02C3, 0x0111}},
      {true, 1, true, 2048, 1644, {286, 4383, 32, 3317, 2052, 1644, 1800, 0x06C3, 0x0212}},
      {true, 2, true, 1024, 822, {286, 4379, 32, 3313, 1028, 822, 980, 0x07C7, 0x0212}},
      {true, 2, false, 1024, 822, {286, 4379, 32, 3313, 1028, 822, 980, 0x03C7, 0x0111}},
      {false, 0, true, 4096, 3288, {288, 4383, 32, 3319, 4096, 3288, 3434, 0x0041, 0x0111}},
      {false, 1, false, 2048, 1644, {288, 4381, 32, 3317, 2048, 1644, 1800, 0x00C3, 0x0111}},
      {false, 1, true, 2048, 1644, {288, 4381, 32, 3317, 2048, 1644, 1800, 0x08C3, 0x0212}},
      {false, 2, false, 1024, 822, {288, 4377, 32, 3313, 1024, 822, 980, 0x01C7, 0x0111}},
      {false, 2, true, 1024, 822, {288, 4377, 32, 3313, 1024, 822, 980, 0x09C7, 0x0212}},
      {false, 3, false, 640, 480, {0, 639, 0, 479, 640, 480, 640, 0x0041, 0x0111}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.second_board << " index " << int(c.index) << " binning " << c.binning);
    const WindowA014 w = WindowOfA014(c.second_board, c.index, c.binning, c.w, c.h);
    // WindowA014 declares no equality operator, so the nine fields are compared as vectors, in the
    // same order on both sides.
    EXPECT_EQ(std::vector<uint16_t>({w.x_start, w.x_end, w.y_start, w.y_end, w.width, w.height, w.frame_length,
                                     w.read_mode, w.subsampling}),
              std::vector<uint16_t>({c.want.x_start, c.want.x_end, c.want.y_start, c.want.y_end, c.want.width,
                                     c.want.height, c.want.frame_length, c.want.read_mode, c.want.subsampling}));
  }
}

TEST(ArithmeticA014, FC15CropsReadFourMoreColumnsWithTheirSkipping) {
  const RowA014& fc15 = RowCModelFC15();
  // Fatal on purpose: the accesses below would run past the span if it held fewer crops.
  ASSERT_EQ(fc15.crops.size(), 8u);
  const CropA014& index4 = fc15.crops[4];
  // The added columns show in x end and in the width, 1104 for 1100, while the rows are untouched:
  // 44 to 3237 read one in four gives 800. The order matters, with the stream stopped first and
  // the group hold released last.
  EXPECT_EQ(SensorPairsA014(CropListA014(index4, 1100, 800)),
            (PairsA014{{0x0100, 0},      {0x0104, 0x0100}, {0x0344, 104},   {0x0348, 4501},  {0x0346, 44},
                       {0x034A, 3237},   {0x3040, 0x03C7}, {0x0400, 0},     {0x0404, 0x0010}, {0x034C, 1104},
                       {0x034E, 800},    {0x300A, 820},    {0x0104, 0}}));
  // The mode is not part of the register list above, so it needs its own check.
  const uint8_t modes[] = {0, 0, 1, 1, 1, 2, 2, 2};
  for (size_t i = 0; i < 8; ++i) EXPECT_EQ(fc15.crops[i].mode, modes[i]) << i;
}

// The floor of 100 percent applies before the colour factors: 50 percent still writes blue as
// 0x204F, the code of 151, whereas 50 x 1.515 floored afterwards would give 0x1069.
TEST(ArithmeticA014, GainCodesPerChannelWithTheFloor) {
  struct Case {
    uint16_t percent;
    PairsA014 writes;
  } cases[] = {
      {100, {{0x0104, 0x0100}, {0x3056, 0x1069}, {0x3058, 0x204F}, {0x305A, 0x2051}, {0x305C, 0x1069}, {0x0104, 0}}},
      {50, {{0x0104, 0x0100}, {0x3056, 0x1069}, {0x3058, 0x204F}, {0x305A, 0x2051}, {0x305C, 0x1069}, {0x0104, 0}}},
      {0, {{0x0104, 0x0100}, {0x3056, 0x1069}, {0x3058, 0x204F}, {0x305A, 0x2051}, {0x305C, 0x1069}, {0x0104, 0}}},
      {300, {{0x0104, 0x0100}, {0x3056, 0x3069}, {0x3058, 0x4077}, {0x305A, 0x407A}, {0x305C, 0x3069}, {0x0104, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.percent);
    EXPECT_EQ(SensorPairsA014(GainListA014(c.percent)), c.writes);
  }
  // Pairs on either side of each range change: 120 and 121, 241 and 242, 362 and 363, 483 and 484.
  // The low seven bits climb to 0x7E within a range and restart lower in the next; 40 checks that
  // GainToCode2 has a floor of its own.
  struct Code {
    uint32_t percent;
    uint16_t code;
  } codes[] = {{120, 0x107E}, {121, 0x203F}, {241, 0x207E}, {242, 0x3054}, {362, 0x307E},
               {363, 0x405F}, {483, 0x407E}, {484, 0x007F}, {40, 0x1069}};
  for (const Code& c : codes) EXPECT_EQ(GainToCode2(uint16_t(c.percent)), c.code) << c.percent;
}

}  // namespace
}  // namespace ostrel::models::cmos_b
