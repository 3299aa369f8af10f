/*
 * Checks pixwork_resizeV1 on whole bitmaps held in Picture objects. Two tests sweep forms, sizes
 * and modes for properties that need no reference picture: a uniform picture stays uniform, and
 * the stored row order does not affect the result. The others compare small cases with values
 * worked out by hand, hold deep samples to their maximum, and expect refused calls to leave the
 * target bytes as they were.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "pixwork/picture_test_support.h"
#include "pixwork/pixwork.h"

namespace {

using dib_layout::LayoutOf;
using dib_layout::MakeHeader;

using pixwork_test::Picture;

// A picture whose pixel bytes (padding included) start as `fill`.
Picture Filled(int width, int height, uint16_t bitCount, uint8_t fill) {
  Picture p(width, height, bitCount);
  p.fillPixels(fill);
  return p;
}

// Called for the 24-bit and 32-bit forms as well as the deep ones, so the tests need DeepSampleMax
// to answer for all of them.
unsigned MaxOf(uint16_t bitCount) {
  return dib_layout::DeepSampleMax(bitCount);
}

// Fills every channel with seeded random samples up to the maximum of the form, except the fourth
// channel of 32-bit pictures, which is set to 0 without drawing a number.
void FillRandomBlackFourth(Picture& d, uint32_t seed) {
  std::mt19937 rng(seed);
  const unsigned max = MaxOf(d.h().biBitCount);
  const bool has4th = d.h().biBitCount == 32;
  d.forEach([&](int x, int y, int c) { d.set(x, y, c, has4th && c == 3 ? 0 : rng() % (max + 1)); });
}

constexpr int kModes[] = {-1, 0, 1, 2, 3, 4};
constexpr uint16_t kForms[] = {24, 32, 36};
struct Size {
  int w, h;
};
constexpr Size kSourceSizes[] = {{1, 4}, {3, 5}, {5, 7}};
// At 24 bits these widths take 3, 9, 15, 21 and 33 bytes, none a multiple of 4, so every target
// row ends in padding. At 32 bits no row has any.
constexpr Size kTargetSizes[] = {{1, 1}, {3, 2}, {5, 9}, {7, 3}, {11, 13}};

TEST(PixworkResize, EveryModeKeepsAUniformPictureAndZeroesThePadding) {
  for (uint16_t form : kForms)
    for (Size s : kSourceSizes)
      for (Size t : kTargetSizes)
        for (int mode : kModes) {
          Picture src(s.w, s.h, form);
          // One channel sits at the maximum of the form, where any overshoot or wrong rounding
          // would show. The fourth entry is read only for forms with a fourth channel.
          const unsigned colour[4] = {MaxOf(form) / 3, MaxOf(form), 7, 0};
          src.forEach([&](int x, int y, int c) { src.set(x, y, c, colour[c]); });
          Picture dst = Filled(t.w, t.h, form, 0xAB);  // dirty padding must be cleared
          ASSERT_GE(pixwork_resizeV1(src.header(), dst.header(), mode), 0)
              << form << " " << s.w << "x" << s.h << " -> " << t.w << "x" << t.h << " mode "
              << mode;
          EXPECT_EQ(dst.stride(), size_t(LayoutOf(dst.h()).stride));
          EXPECT_EQ(dst.paddingNonZero(), 0u) << form << " mode " << mode << " -> " << t.w;
          // Wrong samples are counted and checked once, so a bad case gives one message instead of
          // one per sample.
          size_t wrong = 0;
          dst.forEach([&](int x, int y, int c) { wrong += dst.get(x, y, c) != colour[c]; });
          EXPECT_EQ(wrong, 0u) << form << " " << s.w << "x" << s.h << " -> " << t.w << "x" << t.h
                               << " mode " << mode;
        }
}

// Rows may be stored bottom-up or top-down: the picture must not depend on which.
TEST(PixworkResize, FlippingRowsBeforeOrAfterGivesTheSamePicture) {
  for (uint16_t form : kForms)
    for (Size s : kSourceSizes)
      for (Size t : kTargetSizes)
        for (int mode : kModes) {
          Picture src(s.w, s.h, form);
          FillRandomBlackFourth(src, uint32_t(form * 1000 + s.w * 100 + t.w * 10 + mode + 1));
          Picture direct(t.w, t.h, form);
          ASSERT_GE(pixwork_resizeV1(src.header(), direct.header(), mode), 0);
          // The source is flipped only after the direct result has been made from it. Flipping the
          // second result back brings both to the same row order before they are compared.
          src.flipRows();
          Picture flipped(t.w, t.h, form);
          ASSERT_GE(pixwork_resizeV1(src.header(), flipped.header(), mode), 0);
          flipped.flipRows();
          // OpenCV rounds 16-bit sums in floating point in summation order, which can move
          // a value sitting on .5 by one step; 8-bit forms use exact fixed point.
          const unsigned tolerance = form == 36 ? 1 : 0;
          unsigned worst = 0;
          direct.forEach([&](int x, int y, int c) {
            // The samples are unsigned, so the smaller is taken from the larger; a plain a - b
            // would wrap when b is greater.
            const unsigned a = direct.get(x, y, c), b = flipped.get(x, y, c);
            worst = std::max(worst, a > b ? a - b : b - a);
          });
          EXPECT_LE(worst, tolerance) << form << " " << s.w << "x" << s.h << " -> " << t.w << "x"
                                      << t.h << " mode " << mode;
        }
}

TEST(PixworkResize, ResultsFollowEachModesRule) {
  // 2 x 2 source, stored rows: 0 = {10, 20}, 1 = {30, 40} in every channel.
  Picture src(2, 2, 24);
  const unsigned v[2][2] = {{10, 20}, {30, 40}};
  src.forEach([&](int x, int y, int c) { src.set(x, y, c, v[y][x]); });

  Picture big(4, 4, 24);  // nearest doubles every pixel
  ASSERT_EQ(pixwork_resizeV1(src.header(), big.header(), 0), 0);
  // Target pixel (3, 2) reads v[1][1] = 40, since halving the coordinates gives the source pixel.
  big.forEach(
      [&](int x, int y, int c) { EXPECT_EQ(big.get(x, y, c), v[y / 2][x / 2]) << x << "," << y; });

  Picture one(1, 1, 24);  // area and automatic shrink average all four
  for (int mode : {-1, 3}) {
    // (10 + 20 + 30 + 40) / 4 = 25.
    ASSERT_EQ(pixwork_resizeV1(src.header(), one.header(), mode), 0);
    EXPECT_EQ(one.get(0, 0, 1), 25u) << mode;
  }
  // Nearest from an even source to an odd target: the middle sample lies between two
  // and takes their mean rather than favouring one row order.
  ASSERT_EQ(pixwork_resizeV1(src.header(), one.header(), 0), 0);
  EXPECT_EQ(one.get(0, 0, 2), 25u);

  Picture wide(3, 2, 24);  // bilinear: centre of a 2 -> 3 row is the mean of both ends
  // Target centres map to (x + 0.5) * 2 / 3 - 0.5, that is -0.17, 0.5 and 1.17. The outer two are
  // held at the edge pixels, giving 10 in row 0 and 40 in row 1, and the middle one gives (10 +
  // 20) / 2 = 15.
  ASSERT_EQ(pixwork_resizeV1(src.header(), wide.header(), 1), 0);
  EXPECT_EQ(wide.get(0, 0, 0), 10u);
  EXPECT_EQ(wide.get(1, 0, 0), 15u);
  EXPECT_EQ(wide.get(2, 1, 0), 40u);
}

// Interpolation with negative weights overshoots beside a sharp step. A 16-bit sample has room for
// values above 4095, so its type alone would not stop them; the result has to be limited to the
// range of the form.
TEST(PixworkResize, DeepEnlargementOfAStepStaysInsideTheForm) {
  Picture src(6, 6, 36);
  src.forEach([&](int x, int y, int c) { src.set(x, y, c, x < 3 ? 0 : 4095); });
  for (int mode : {2, 4, -1}) {
    Picture dst(23, 17, 36);
    ASSERT_EQ(pixwork_resizeV1(src.header(), dst.header(), mode), 0);
    unsigned hi = 0;
    dst.forEach([&](int x, int y, int c) { hi = std::max(hi, dst.get(x, y, c)); });
    EXPECT_EQ(hi, 4095u) << "mode " << mode;  // reached, never exceeded
  }
}

TEST(PixworkResize, RefusedRequestsLeaveTheTargetUntouched) {
  struct Case {
    const char* what;
    uint16_t sourceForm;
    uint16_t targetForm;
    int mode;
  };
  // The last case matters because 36 and 48 are both deep forms, yet their sample ranges differ.
  const Case cases[] = {
      {"mode 5", 24, 24, 5},
      {"mode -2", 24, 24, -2},
      {"8-bit palette", 8, 8, 1},
      {"4-bit palette", 4, 4, 0},
      {"1-bit palette", 1, 1, 2},
      {"forms differ", 24, 32, 1},
      {"deep counts differ", 36, 48, 1},
  };
  for (const Case& c : cases) {
    Picture src = Filled(5, 5, c.sourceForm, 0x11);
    Picture dst = Filled(3, 3, c.targetForm, 0x5C);
    const std::vector<uint8_t> before = dst.bytes;
    EXPECT_LT(pixwork_resizeV1(src.header(), dst.header(), c.mode), 0) << c.what;
    EXPECT_EQ(dst.bytes, before) << c.what;
  }
  Picture src(5, 5, 24);
  Picture dst = Filled(3, 3, 24, 0x5C);
  EXPECT_LT(pixwork_resizeV1(nullptr, dst.header(), 1), 0);
  EXPECT_LT(pixwork_resizeV1(src.header(), nullptr, 1), 0);
  // The width is changed before the copy is taken, so the comparison is with the target exactly as
  // the call receives it.
  dst.header()->biWidth = 0;
  const std::vector<uint8_t> before = dst.bytes;
  EXPECT_LT(pixwork_resizeV1(src.header(), dst.header(), 1), 0);
  EXPECT_EQ(dst.bytes, before);
}

}  // namespace
