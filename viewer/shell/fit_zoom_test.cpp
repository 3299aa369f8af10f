/*
 * Checks FitLadder and CalcFitZoom at their limits. The ladder gets lengths on either side of a
 * limit against a space of 100; the window cases leave exactly enough room, one pixel too little,
 * or none.
 */
#include "fit_zoom.h"

#include <gtest/gtest.h>

namespace kestrix {
namespace {

TEST(FitZoom, EveryRungOfTheLadder) {
  // Space 100; each length is the longest that still passes its rung.
  struct Case {
    // For 10/9 the condition is 10 x 100 >= 9 x length: 111 gives 999 and passes, while 112 would
    // give 1008 and drop to 5/4.
    int64_t length;
    FitRatio expected;  // denominator, numerator
  } cases[] = {
      {100, {1, 1}},    {111, {10, 9}},  {125, {5, 4}},    {133, {4, 3}},   {142, {10, 7}},
      {150, {3, 2}},    {166, {10, 6}},  {181, {100, 55}}, {200, {2, 1}},   {222, {100, 45}},
      {250, {10, 4}},   {300, {3, 1}},   {333, {10, 3}},   {400, {4, 1}},   {500, {5, 1}},
      {666, {100, 15}}, {667, {10, 1}},  {5000, {10, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(FitLadder(c.length, 100, false), c.expected);
  }
}

TEST(FitZoom, TwentiethOnlyWhenAllowed) {
  EXPECT_EQ(FitLadder(2001, 100, true), (FitRatio{20, 1}));
  EXPECT_EQ(FitLadder(2000, 100, true), (FitRatio{10, 1}));
  EXPECT_EQ(FitLadder(1001, 100, true), (FitRatio{10, 1}));
  EXPECT_EQ(FitLadder(1000, 100, true), (FitRatio{10, 1}));  // falls to the ladder's end
  EXPECT_EQ(FitLadder(500, 100, true), (FitRatio{5, 1}));
  EXPECT_EQ(FitLadder(2001, 100, false), (FitRatio{10, 1}));
}

TEST(FitZoom, PictureInTheWindowArea) {
  struct Case {
    const char* name;
    // In order: client size, fallback size, DPI, caption. At 144 DPI the margin is 42, so a width
    // of 1042 leaves 1000 and fits, while 1041 leaves 999 and takes the next rung. A client height
    // of 40 is positive though too small, so the fallback is not consulted and the result is 1/1.
    FitArea area;
    int w, h;
    FitRatio expected;
  } cases[] = {
      // width space 1000 gives 1/4, height space 749 gives 1/5: the smaller wins.
      {"4000x3000", {1028, 800, 0, 0, 96, 23}, 4000, 3000, {5, 1}},
      {"small picture", {1028, 800, 0, 0, 96, 23}, 640, 480, {1, 1}},
      {"144 DPI margin", {1042, 842, 0, 0, 144, 0}, 1000, 800, {1, 1}},
      {"144 DPI margin one short", {1041, 842, 0, 0, 144, 0}, 1000, 800, {10, 9}},
      {"no client: fallback", {0, 0, 1028, 800, 96, 23}, 4000, 3000, {5, 1}},
      {"no client, fallback too small", {0, 0, 28, 900, 96, 0}, 4000, 3000, {1, 1}},
      {"client too small", {1028, 40, 0, 0, 96, 23}, 4000, 3000, {1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CalcFitZoom(c.area, c.w, c.h, false), c.expected);
  }
}

}  // namespace
}  // namespace kestrix
