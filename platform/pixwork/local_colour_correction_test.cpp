/*
 * Checks pxop_llc on 24-bit bitmaps in three ways: flat pictures show the direction of the change,
 * the weakest setting bounds its size, and a slow double-precision computation predicts every
 * sample. The filter works in place, so each call gets a fresh bitmap built from an untouched
 * input picture, which then serves for the comparison.
 */
#include "pixwork/pixwork.h"
#include "pixwork/pixwork_test_pictures.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using pixwork_test::Dib;
using pixwork_test::DibOf;
using pixwork_test::MaxDifference;
using pixwork_test::RowsOf;
using pixwork_test::TestPicture;

cv::Mat Uniform(int level) { return cv::Mat(40, 56, CV_8UC3, cv::Scalar(level, level, level)); }

TEST(PixworkLocalColourCorrection, SurroundsMoveTheirRegions) {
  struct Case {
    int level;
    int direction;  // +1 brighter, -1 darker, 0 at most a level either way
  };
  // Blurring a flat picture changes nothing, so the mask is 255 - level, and 51 gives strength 1.
  // Level 40 has mask 215 and exponent 2^(-87/128), about 0.62, which lifts it to about 80; level
  // 220 has exponent 2^(93/128), about 1.65, and falls to about 200.
  for (const Case c : {Case{128, 0}, Case{40, +1}, Case{220, -1}}) {
    SCOPED_TRACE(c.level);
    const cv::Mat in = Uniform(c.level);
    Dib dib = DibOf(in, 24);
    ASSERT_EQ(pxop_llc(dib.header(), 51), pixwork::kDone);
    double lo = 0;
    double hi = 0;
    cv::minMaxIdx(RowsOf(dib).reshape(1), &lo, &hi);
    if (c.direction == 0) {
      EXPECT_LE(MaxDifference(RowsOf(dib), in), 1.0);
    } else if (c.direction > 0) {
      EXPECT_GT(lo, c.level);
    } else {
      EXPECT_LT(hi, c.level);
    }
  }
}

// At 100 the strength is 1/50, which keeps the exponent between about 0.986 and 1.014.
TEST(PixworkLocalColourCorrection, TheWeakestSettingMovesNoSampleByMoreThanOne) {
  const cv::Mat in = TestPicture(80, 60, 2);
  Dib dib = DibOf(in, 24);
  ASSERT_EQ(pxop_llc(dib.header(), 100), pixwork::kDone);
  EXPECT_LE(MaxDifference(RowsOf(dib), in), 1.0);
  // Rules out a filter that leaves the picture alone, which would pass the check above.
  EXPECT_GT(MaxDifference(RowsOf(dib), in), 0.0);
}

// The formula evaluated independently in double: mirrored borders, 3-sigma support.
TEST(PixworkLocalColourCorrection, EverySampleFollowsTheMaskingFormula) {
  const int n = 64;
  const cv::Mat in = TestPicture(n, n, 8);
  const double sigma = std::max(n / 20.0, 1.0);
  // For n = 64 sigma is 3.2 and the radius is ceil(9.6) = 10, which makes 21 weights.
  const int r = int(std::ceil(3 * sigma));
  std::vector<double> k(size_t(2 * r + 1));
  double total = 0;
  for (int i = -r; i <= r; ++i) total += k[size_t(i + r)] = std::exp(-i * i / (2 * sigma * sigma));
  // Reflects without repeating the edge sample, as BORDER_REFLECT_101 does: -1 becomes 1 and 64
  // becomes 62.
  auto mirror = [](int i) {
    while (i < 0 || i >= n) i = i < 0 ? -i : 2 * (n - 1) - i;
    return i;
  };
  cv::Mat inverted(n, n, CV_64F);
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const cv::Vec3b p = in.at<cv::Vec3b>(y, x);
      // The division is an integer one on purpose: the luminance must be rounded before it is
      // inverted, as in the filter.
      inverted.at<double>(y, x) = 255 - (299 * p[2] + 587 * p[1] + 114 * p[0] + 500) / 1000;
    }
  }
  cv::Mat mask(n, n, CV_64F, cv::Scalar(0));
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      double s = 0;
      for (int i = -r; i <= r; ++i) {
        for (int j = -r; j <= r; ++j) s += k[size_t(i + r)] * k[size_t(j + r)] * inverted.at<double>(mirror(y + i), mirror(x + j));
      }
      // The weights are not normalised, so the two-dimensional sum is divided by the square of
      // their one-dimensional total.
      mask.at<double>(y, x) = s / (total * total);
    }
  }
  for (const int a : {1, 51, 90}) {
    SCOPED_TRACE(a);
    Dib dib = DibOf(in, 24);
    ASSERT_EQ(pxop_llc(dib.header(), a), pixwork::kDone);
    const cv::Mat out = RowsOf(dib);
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        const double e = std::exp2((128 - mask.at<double>(y, x)) / 128 * (101 - a) / 50.0);
        for (int c = 0; c < 3; ++c) {
          const double expected = std::round(255 * std::pow(in.at<cv::Vec3b>(y, x)[c] / 255.0, e));
          ASSERT_NEAR(out.at<cv::Vec3b>(y, x)[c], expected, 1.0) << x << "," << y << "," << c;
        }
      }
    }
  }
}

}  // namespace
