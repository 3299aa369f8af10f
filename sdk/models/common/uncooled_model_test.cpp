// The uncooled anatomy's shared arithmetic: the count-back exposure on both sides of the minimum
// frame, with a zero line length and past 32 bits; the gain in tenths of a decibel with
// its floor; the lists' words and order.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "models/common/uncooled_model.h"

namespace ostrel::models::uncooled_a {
namespace {

struct ShutterCase {
  const char* name;
  uint32_t t, k, l, v0, m;
  ShutterTiming want;
};

TEST(UncooledACommon, ShutterCountsBackFromTheMinimumFrame) {
  const ShutterCase cases[] = {
      {"0 us is one line", 0, 74, 246, 586, 15, {1, 586, 585}},
      {"1 us rounds to 0, raised to 1", 1, 74, 246, 586, 15, {1, 586, 585}},
      {"half a line rounds up", 2, 74, 246, 586, 15, {1, 586, 585}},
      {"last line inside the frame", 570 * 246 / 74, 74, 246, 586, 15, {570, 586, 16}},
      {"longer than the frame", 600 * 246 / 74 + 1, 74, 246, 586, 15, {600, 615, 15}},
      {"line length 0", 100000, 74, 0, 586, 15, {1, 586, 585}},
      {"lines past 32 bits count as 0", 0xFFFFFFFFu, 74, 1, 586, 15, {1, 586, 585}},
      {"frame saturates", 0xFFFFFFFFu, 1, 1, 586, 15, {0xFFFFFFFFu, 0xFFFFFFFFu, 15}},
      {"minimum frame below the margin", 0, 74, 246, 10, 15, {1, 16, 15}},
  };
  for (const ShutterCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShutterCountBack(c.t, c.k, c.l, c.v0, c.m), c.want);
  }
}

// A count-back that stops short of the long exposure's margin: from V0 - 9 lines on the
// frame is lines + 12, below it the shutter may come as close as 10 lines.
TEST(UncooledACommon, ACountBackStoppingShortOfTheMarginKeepsTheLongExposuresMargin) {
  const struct {
    const char* name;
    uint32_t lines;
    ShutterTiming want;
  } cases[] = {
      {"well inside the frame", 100, {100, 2519, 2419}},
      {"the last counted-back line", 2509, {2509, 2519, 10}},
      {"V0 - 9 lines: V = lines + 12", 2510, {2510, 2522, 12}},
      {"0 lines is one", 0, {1, 2519, 2518}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CountBackLines(c.lines, 2519, 12, 9), c.want);
  }
  // k = L makes the lines the time; L 0 divides nothing.
  EXPECT_EQ(ShutterCountBack(2510, 72, 72, 2519, 12, 9), (ShutterTiming{2510, 2522, 12}));
  EXPECT_EQ(ShutterCountBack(100000, 72, 0, 2519, 12, 9), (ShutterTiming{1, 2519, 2518}));
  // The same margin twice is the plain count-back.
  EXPECT_EQ(CountBackLines(2510, 2519, 12, 12), CountBackLines(2510, 2519, 12));
}

std::vector<uint16_t> Pairs(const HwList& l) {
  std::vector<uint16_t> out;
  for (const HwTriple& t : l.triples()) out.insert(out.end(), {t.reg, t.value});
  return out;
}

TEST(UncooledACommon, ShutterListHoldsTheSensorAroundItsWords) {
  const std::vector<uint16_t> want = {0x1002, 0x0801, 0x1002, 0x8D45, 0x1002, 0x8E23, 0x1002, 0x8F01,
                                      0x4000, 0x0002, 0x5000, 0x0003, 0x1002, 0x0800};
  EXPECT_EQ(Pairs(ShutterList8D({.lines = 1, .frame = 0x00020003, .shutter = 0x0F12345})), want);
}

TEST(UncooledACommon, GainInTenthsOfADecibel) {
  const struct {
    uint32_t gain;
    uint16_t code;
  } cases[] = {{100, 0}, {0, 0}, {50, 0}, {99, 0}, {200, 60}, {1000, 200}, {5000, 339}, {40000, 520}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(GainTenthsDb(c.gain), c.code);
  }
  EXPECT_EQ(Pairs(GainList0404(5000)),
            (std::vector<uint16_t>{0x1002, 0x0801, 0x1004, 0x0453, 0x1004, 0x0501, 0x1002, 0x0800}));
  EXPECT_EQ(Pairs(GainList0404(100)),
            (std::vector<uint16_t>{0x1002, 0x0801, 0x1004, 0x0400, 0x1004, 0x0500, 0x1002, 0x0800}));
}

}  // namespace
}  // namespace ostrel::models::uncooled_a
