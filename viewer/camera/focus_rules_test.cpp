// The focus dialogs' arithmetic: the motor's steps and the position-distance
// mapping, including the ranges a camera may report that cannot scale.
#include "focus_rules.h"

#include <gtest/gtest.h>

#include <climits>

namespace kestrix::camera {
namespace {

TEST(StepMotorTarget, KeepsWithinTheRangeAndSkipsNoChange) {
  struct Case {
    int32_t position, step, lowest, highest;
    std::optional<int32_t> next;
  };
  const Case cases[] = {
      {5, -1, 0, 1000, 4},          {5, -10, 0, 1000, 0},  // coarse "+" clamps at the lowest
      {5, +10, 0, 1000, 15},        {5, +3, 0, 1000, 8},
      {1000, +1, 0, 1000, {}},      {1000, +3, 0, 1000, {}}, {1000, +10, 0, 1000, {}},  // "-" at the end
      {995, +10, 0, 1000, 1000},    {0, -1, 0, 1000, {}},
      {0, +1, 0, 0, {}},            {0, -10, 0, 0, {}},  // the library's zeroed record
      {-1, +1, 0, 1000, 0},         {2000, -1, 0, 1000, 1000},  // a read outside comes back in
      {5, +1, 10, 0, {}},           // an inverted range moves nothing
      {INT32_MAX, +10, 0, INT32_MAX, {}}, {INT32_MIN, -10, INT32_MIN, 0, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(StepMotorTarget(c.position, c.step, c.lowest, c.highest), c.next)
        << c.position << " " << c.step << " [" << c.lowest << ", " << c.highest << "]";
}

TEST(FocusDistance, LinearBetweenTheEndsAndZeroBelowFiveMicrometres) {
  const FocusScale scale{.lowest = 0, .highest = 1000, .dmin = 0, .dmax = 15000};
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0.00mm"}, {1000, "15.00mm"}, {500, "7.50mm"}, {1, "0.01mm"},
  };
  for (const auto& [position, text] : cases) EXPECT_EQ(FocusDistanceText(scale, position), QString::fromLatin1(text));
  const FocusScale fine{.lowest = 0, .highest = 10000, .dmin = 0, .dmax = 40};
  EXPECT_EQ(FocusDistanceUm(fine, 1200), 0.0);  // 4.8 um
  EXPECT_EQ(FocusDistanceUm(fine, 1250), 5.0);
  const FocusScale offset{.lowest = 100, .highest = 1100, .dmin = 2000, .dmax = 12000};
  EXPECT_EQ(FocusDistanceText(offset, 100), QStringLiteral("2.00mm"));  // the lowest end is the smallest distance
  EXPECT_EQ(FocusDistanceText(offset, 1100), QStringLiteral("12.00mm"));
}

TEST(FocusDistance, AScaleThatCannotScaleGivesNoDistance) {
  const FocusScale cases[] = {
      {},                                                       // the library's zeroed record
      {.lowest = 0, .highest = 1000, .dmin = 500, .dmax = 500},  // one distance
      {.lowest = 7, .highest = 7, .dmin = 0, .dmax = 15000},     // one position
      {.lowest = 1000, .highest = 0, .dmin = 0, .dmax = 15000},  // inverted
  };
  for (const FocusScale& s : cases) {
    EXPECT_FALSE(FocusDistanceUm(s, 3).has_value());
    EXPECT_TRUE(FocusDistanceText(s, 3).isEmpty());
    EXPECT_FALSE(DistanceOfPosition(s, 3).has_value());
    EXPECT_FALSE(PositionOfDistance(s, 3).has_value());
  }
}

TEST(FocusDistance, EntryMappingClampsAndRoundsToNearest) {
  const FocusScale s{.lowest = 0, .highest = 1000, .dmin = 0, .dmax = 15000};
  const std::pair<int32_t, int32_t> positions[] = {{-5, 0}, {0, 0}, {1, 15}, {333, 4995}, {1000, 15000}, {1200, 15000}};
  for (const auto& [p, d] : positions) EXPECT_EQ(DistanceOfPosition(s, p), d) << p;
  const std::pair<int32_t, int32_t> distances[] = {{-1, 0}, {7, 0}, {8, 1}, {7500, 500}, {14992, 999}, {99999, 1000}};
  for (const auto& [d, p] : distances) EXPECT_EQ(PositionOfDistance(s, d), p) << d;
  // Ends far apart: the product needs more than 64 bits and stays exact.
  const FocusScale wide{.lowest = INT32_MIN, .highest = INT32_MAX, .dmin = INT32_MIN, .dmax = INT32_MAX};
  EXPECT_EQ(DistanceOfPosition(wide, 0), 0);
  EXPECT_EQ(PositionOfDistance(wide, 123456), 123456);
}

}  // namespace
}  // namespace kestrix::camera
