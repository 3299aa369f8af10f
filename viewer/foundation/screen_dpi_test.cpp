/*
 * Checks the DPI cache, the scaling, MulDiv's rounding and the sizes derived by BrowserLayout. The
 * cache is global, so the fixture resets it before each of its tests and again afterwards. Most
 * tests install a FakeScreen and then scale or call CacheScreenDpi, which triggers the one read
 * that FakeScreen counts.
 */
#include "screen_dpi.h"

#include <gtest/gtest.h>

#include "viewer_globals.h"

namespace {

// A screen whose DPI the test sets, counting how often it is asked.
class FakeScreen final : public ScreenMetricsSource {
 public:
  explicit FakeScreen(std::optional<ScreenDpiReading> reading) : reading_(reading) {}
  std::optional<ScreenDpiReading> Read() override {
    ++reads;
    return reading_;
  }
  int reads = 0;

 private:
  std::optional<ScreenDpiReading> reading_;
};

class ScreenDpiTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetScreenDpiCache(); }
  // The FakeScreen was a local of the test body and is gone by now, so the pointer to it is
  // dropped before another read could use it.
  void TearDown() override {
    SetScreenMetricsSource(nullptr);
    ResetScreenDpiCache();
  }
};

// Installing a source reads nothing by itself; the globals change only when CacheScreenDpi runs.
TEST_F(ScreenDpiTest, NeverCachingLeaves96) {
  FakeScreen screen(ScreenDpiReading{144, 144, 1.0});
  SetScreenMetricsSource(&screen);
  EXPECT_EQ(ScreenDpiX, 96);
  EXPECT_EQ(ScreenDpiY, 96);
  EXPECT_FALSE(ScreenDpiRead);
  EXPECT_EQ(screen.reads, 0);
}

TEST_F(ScreenDpiTest, ScalesDesignLengthsByTheCachedDpi) {
  struct Case {
    int dpiX, dpiY;
    int design;
    int expectX, expectY;
    bool large;
  };
  const Case cases[] = {
      {96, 96, 8, 8, 8, false},      {96, 96, 13, 13, 13, false},  {144, 144, 8, 12, 12, true},
      {120, 120, 8, 10, 10, false},  {120, 96, 13, 16, 13, false},  // 16.25 rounds down
      {144, 96, 16, 24, 16, true},   {120, 120, 10, 13, 13, false},  // 12.5 rounds up
  };
  for (const Case& c : cases) {
    // Without this reset the read flag of the previous case would keep its DPI for this one.
    ResetScreenDpiCache();
    FakeScreen screen(ScreenDpiReading{c.dpiX, c.dpiY, 1.0});
    SetScreenMetricsSource(&screen);
    EXPECT_EQ(ScaleX(c.design), c.expectX) << c.dpiX << " dpi, " << c.design;
    EXPECT_EQ(ScaleY(c.design), c.expectY) << c.dpiY << " dpi, " << c.design;
    // The limit is inclusive and looks at the horizontal DPI alone, so 144 × 96 counts as large.
    EXPECT_EQ(UseLargeImages(), c.large) << c.dpiX << " dpi";
  }
}

TEST_F(ScreenDpiTest, LargeImagesFollowTheEffectiveDpi) {
  // 96 logical DPI on a screen of ratio 1.5 shows 144 pixels per inch.
  FakeScreen screen(ScreenDpiReading{96, 96, 1.5});
  SetScreenMetricsSource(&screen);
  EXPECT_EQ(ScaleX(8), 8);  // Qt scales by the ratio itself; never twice
  EXPECT_TRUE(UseLargeImages());
}

TEST_F(ScreenDpiTest, ReadsTheScreenOnlyOnce) {
  FakeScreen screen(ScreenDpiReading{144, 120, 1.0});
  SetScreenMetricsSource(&screen);
  CacheScreenDpi();
  CacheScreenDpi();
  // ScaleX goes through CacheScreenDpi itself, so this is a third chance for an unwanted read.
  ScaleX(5);
  EXPECT_EQ(screen.reads, 1);
  EXPECT_EQ(ScreenDpiX, 144);
  EXPECT_EQ(ScreenDpiY, 120);
}

TEST_F(ScreenDpiTest, NoScreenKeeps96AndIsNotRetried) {
  FakeScreen screen(std::nullopt);
  SetScreenMetricsSource(&screen);
  CacheScreenDpi();
  EXPECT_TRUE(ScreenDpiRead);
  EXPECT_EQ(ScreenDpiX, 96);
  EXPECT_EQ(ScreenDpiY, 96);
  CacheScreenDpi();
  EXPECT_EQ(screen.reads, 1);
}

// The fixture leaves no source installed, so the read falls back to the primary screen. Its DPI
// depends on the platform, hence the checks only ask for positive values.
TEST_F(ScreenDpiTest, ThePrimaryScreenIsReadWithoutASeam) {
  CacheScreenDpi();  // the offscreen platform has a screen
  EXPECT_TRUE(ScreenDpiRead);
  EXPECT_GT(ScreenDpiX, 0);
  EXPECT_GT(ScreenDpiY, 0);
}

TEST(MulDiv, RoundsToNearestLikeWin32) {
  struct Case {
    int value, num, den, expect;
  };
  // In the case 3 × 1 / -2 the magnitude is (3 + 1) / 2 = 2 and the signs differ, so the answer is
  // -2.
  const Case cases[] = {{8, 144, 96, 12}, {13, 120, 96, 16}, {10, 120, 96, 13}, {-10, 120, 96, -13},
                        {3, 1, 2, 2},     {-3, 1, 2, -2},    {3, 1, -2, -2},    {5, 7, 0, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.value, c.num, c.den), c.expect) << c.value << "*" << c.num << "/" << c.den;
  }
}

TEST(BrowserLayout, DerivedValuesAt96AndScaledAt144) {
  const BrowserLayout base;
  EXPECT_EQ(base.ThumbCellWidth(), 112);
  EXPECT_EQ(base.ThumbCellHeight(), 136);
  EXPECT_EQ(base.ListRowHeight(), 44);
  EXPECT_EQ(base.ListRowWidth(), 164);
  // 144 is 1.5 times 96, so a cell width of 112 becomes 168 and a row height of 44 becomes 66.
  const BrowserLayout big = base.ScaledTo(144);
  EXPECT_EQ(big.ThumbCellWidth(), 168);
  EXPECT_EQ(big.ThumbCellHeight(), 204);
  EXPECT_EQ(big.ListRowHeight(), 66);
  EXPECT_EQ(big.ListRowWidth(), 246);
  const BrowserLayout same = base.ScaledTo(96);
  EXPECT_EQ(same.ThumbCellHeight(), 136);
  EXPECT_EQ(same.ListRowWidth(), 164);
}

}  // namespace
