/*
 * Checks first the choice of a scaled copy and then the copy itself. The planner is run alone on a
 * table of bit counts, sizes, interpolation settings and budgets, without making a picture. The
 * other tests build small pictures, pass them to BuildScaledCache and look at what comes back.
 * Source rectangles count rows from the top while the fixtures address stored rows, where row 0 is
 * the bottom one, so expected values must be worked out with that flip in mind.
 */
#include "view/scaled_cache.h"

#include <gtest/gtest.h>

#include "imaging/dib_fixtures.h"

namespace kestrix {
namespace {

using fixtures::Blank;

constexpr uint64_t kGiB = uint64_t(1) << 30;

TEST(ScaledCache, PlanByBitCountInterpolationAndBudget) {
  struct Case {
    const char* what;
    int bits, sourceW, sourceH, w, h, interp;
    uint64_t budget;
    CacheForm form;
    int cacheBits;
  };
  // The budget rows meet the limit from just below: a 300 x 300 copy at 24 bits takes 900 bytes a
  // row, 270000 for the pixels, and is offered 269999. The deep picture shows that whole
  // conversion is not held to the budget, since its 100 x 100 x 3 = 30000 bytes also exceed the
  // 1000 given.
  const Case cases[] = {
      {"24-bit scaled", 24, 100, 100, 300, 300, 2, kGiB, CacheForm::kScaledCopy, 24},
      {"8-bit scaled keeps 8 bits", 8, 100, 100, 50, 50, 1, kGiB, CacheForm::kScaledCopy, 8},
      {"24-bit at 1/1: no cache", 24, 100, 100, 100, 100, 2, kGiB, CacheForm::kNone, 0},
      {"interpolation off: no copy of 24 bits", 24, 100, 100, 300, 300, 0, kGiB, CacheForm::kNone, 0},
      {"interpolation off: no copy of 8 bits", 8, 100, 100, 300, 300, 0, kGiB, CacheForm::kNone, 0},
      {"48-bit with interpolation off: whole 24-bit copy", 48, 100, 100, 300, 300, 0, kGiB,
       CacheForm::kWholeConverted, 24},
      {"48-bit at its own size: whole copy", 48, 100, 100, 100, 100, 2, kGiB, CacheForm::kWholeConverted, 24},
      {"48-bit scaled", 36, 100, 100, 300, 300, 2, kGiB, CacheForm::kScaledCopy, 24},
      {"16-bit grey scaled even at its own size", 12, 100, 100, 100, 100, 2, kGiB, CacheForm::kScaledCopy, 8},
      {"budget exceeded: no copy", 24, 100, 100, 300, 300, 2, 300 * 300 * 3 - 1, CacheForm::kNone, 0},
      {"budget exceeded: deep picture whole", 48, 100, 100, 300, 300, 2, 1000, CacheForm::kWholeConverted, 24},
      // 40000 x 40000 x 3 bytes is past 4 GiB: counted in 64 bits.
      {"size past 32 bits", 24, 1000, 1000, 40000, 40000, 2, 4 * kGiB, CacheForm::kNone, 0},
      {"32-bit: never", 32, 100, 100, 300, 300, 2, kGiB, CacheForm::kNone, 0},
      {"4-bit: an 8-bit form", 4, 100, 100, 300, 300, 2, kGiB, CacheForm::kWholeConverted, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ScaledCachePlan plan = PlanScaledCache(c.bits, c.sourceW, c.sourceH, c.w, c.h, c.interp, c.budget);
    EXPECT_EQ(plan.form, c.form);
    // The 0 in the rows without a cache is not an expected value; the bit count matters only when
    // a copy is planned.
    if (plan.form != CacheForm::kNone) {
      EXPECT_EQ(plan.bitCount, c.cacheBits);
    }
  }
  // Rows of 120000 bytes need no padding here; below, 3 pixels of 8 bits pad to 4 bytes and the
  // full table adds 256 * 4 = 1024.
  EXPECT_EQ(PackedDibBytes(40000, 40000, 24), 40u + 120000ull * 40000ull);
  EXPECT_EQ(PackedDibBytes(3, 2, 8), 40u + 1024u + 4u * 2u);
}

TEST(ScaledCache, ColourPaletteIsSampledNearestAndKeepsItsTable) {
  Dib picture = Blank(4, 2, 8);
  for (unsigned i = 0; i < 8; ++i) fixtures::SetColour(picture, i, uint8_t(i * 30), 7, 200);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 4; ++x) fixtures::SetIndex(picture, x, y, unsigned(y * 4 + x));
  }
  const ScaledCache cache = BuildScaledCache(picture, {1, 0, 3, 2}, 4, 4, 2, kGiB);
  ASSERT_TRUE(cache.valid());
  EXPECT_FALSE(cache.whole);
  ASSERT_EQ(cache.picture.bitCount(), 8);
  // Blue was set to i * 30, so entry 5 must still hold 150: the table travels with the indices.
  EXPECT_EQ(DibColours(cache.picture)[5].rgbBlue, 150);
  // Columns 1..2 doubled; stored row 0 is the bottom row (indices 0..3).
  for (int y = 0; y < 4; ++y) {
    const unsigned base = y < 2 ? 0u : 4u;
    for (int x = 0; x < 4; ++x) {
      // At x = 3, y = 2 this expects 4 + 1 + 1 = 6. Averaging indices 1 and 5 would give 3, an
      // entry whose colour has nothing to do with either neighbour.
      EXPECT_EQ(fixtures::Index(cache.picture, x, y), base + 1 + unsigned(x / 2)) << x << "," << y;
    }
  }
}

TEST(ScaledCache, GreyRampIsInterpolatedOnItsValues) {
  Dib picture = fixtures::Grey8({{0, 200}});
  ASSERT_TRUE(IsGrayPaletteDib(picture));
  const ScaledCache cache = BuildScaledCache(picture, {0, 0, 2, 1}, 4, 1, 1, kGiB);
  ASSERT_TRUE(cache.valid());
  // Bilinear between 0 and 200: values rise strictly inside the ends.
  const unsigned a = fixtures::Index(cache.picture, 1, 0);
  const unsigned b = fixtures::Index(cache.picture, 2, 0);
  EXPECT_GT(a, 0u);
  EXPECT_LT(a, b);
  EXPECT_LT(b, 200u);
  // One entry off the ramp is enough to make the palette a colour palette.
  fixtures::SetColour(picture, 3, 1, 2, 3);
  EXPECT_FALSE(IsGrayPaletteDib(picture));
}

TEST(ScaledCache, DeepPictureDrawsThroughAWholeConvertedCopyWithoutInterpolation) {
  Dib picture = Blank(3, 2, 48);
  fixtures::SetSample(picture, 2, 1, 0, 0xff00);
  const ScaledCache cache = BuildScaledCache(picture, {0, 0, 3, 2}, 9, 6, 0, kGiB);
  ASSERT_TRUE(cache.valid());
  EXPECT_TRUE(cache.whole);
  EXPECT_EQ(cache.picture.bitCount(), 24);
  EXPECT_EQ(cache.picture.width(), 3u);
  // The 16-bit sample 0xff00 becomes its high byte, and the copy keeps the picture's 3 columns
  // although 9 were asked for.
  EXPECT_EQ(fixtures::Byte(cache.picture, 2, 1, 0), 0xff);
}

TEST(ScaledCache, SubRectangleOfATrueColourPictureIsResampled) {
  Dib picture = fixtures::Rgb24Filled(8, 8, 10, 20, 30);
  // The top-left quarter (stored rows 4..7) is white.
  for (int y = 4; y < 8; ++y) {
    for (int x = 0; x < 4; ++x) {
      for (int c = 0; c < 3; ++c) fixtures::SetByte(picture, x, y, c, 255);
    }
  }
  const ScaledCache cache = BuildScaledCache(picture, {0, 0, 4, 4}, 8, 8, 0, kGiB);
  // Interpolation 0 makes no copy of a 24-bit picture.
  EXPECT_FALSE(cache.valid());
  const ScaledCache smooth = BuildScaledCache(picture, {0, 0, 4, 4}, 8, 8, 1, kGiB);
  ASSERT_TRUE(smooth.valid());
  for (int y = 0; y < 8; ++y) {
    // Pure 255 up to the edges shows that the darker pixels just outside the source rectangle are
    // not blended in.
    for (int x = 0; x < 8; ++x) EXPECT_EQ(fixtures::Byte(smooth.picture, x, y, 2), 255) << x << "," << y;
  }
}

TEST(ScaledCache, RefusesASourceOutsideThePicture) {
  Dib picture = fixtures::Rgb24Filled(8, 8, 1, 2, 3);
  // Right edge 9 is one past the 8 columns, the next call starts at column -1, and the last has no
  // picture at all.
  EXPECT_FALSE(BuildScaledCache(picture, {4, 4, 9, 8}, 10, 8, 1, kGiB).valid());
  EXPECT_FALSE(BuildScaledCache(picture, {-1, 0, 4, 4}, 10, 8, 1, kGiB).valid());
  EXPECT_FALSE(BuildScaledCache(Dib{}, {0, 0, 4, 4}, 10, 8, 1, kGiB).valid());
}

}  // namespace
}  // namespace kestrix
