/*
 * Checks pxop_unsharp_mask in two ways: a step edge is compared sample by sample with a reference
 * computed here in double, and weak noise must come back byte for byte. The reference blurs the
 * step with GaussianOf and applies the threshold and the gain itself, so it shares no code with
 * the tested call.
 */
#include "pixwork/pixwork.h"
#include "pixwork/pixwork_test_pictures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using pixwork_test::Dib;
using pixwork_test::DibOf;
using pixwork_test::RowsOf;

// Separable Gaussian, 3-sigma support, mirrored borders without repeating the edge
// sample, in double.
cv::Mat GaussianOf(const cv::Mat& grey, double sigma) {
  const int r = int(std::ceil(3 * sigma));
  std::vector<double> k(size_t(2 * r + 1));
  double total = 0;
  for (int i = -r; i <= r; ++i) total += k[size_t(i + r)] = std::exp(-i * i / (2 * sigma * sigma));
  // Weights that sum to 1 leave flat areas at their level, so their difference from the blur stays
  // near 0.
  for (double& v : k) v /= total;
  // With n = 5, index -2 becomes 2 and 5 becomes 3. The loop folds again while a short side is
  // still overshot; n must be at least 2, since with n = 1 it would not end.
  auto mirror = [](int i, int n) {
    while (i < 0 || i >= n) i = i < 0 ? -i : 2 * (n - 1) - i;
    return i;
  };
  cv::Mat across(grey.size(), CV_64F);
  cv::Mat out(grey.size(), CV_64F);
  for (int y = 0; y < grey.rows; ++y) {
    for (int x = 0; x < grey.cols; ++x) {
      double s = 0;
      for (int i = -r; i <= r; ++i) s += k[size_t(i + r)] * grey.at<uint8_t>(y, mirror(x + i, grey.cols));
      across.at<double>(y, x) = s;
    }
  }
  for (int y = 0; y < grey.rows; ++y) {
    for (int x = 0; x < grey.cols; ++x) {
      double s = 0;
      for (int i = -r; i <= r; ++i) s += k[size_t(i + r)] * across.at<double>(mirror(y + i, grey.rows), x);
      out.at<double>(y, x) = s;
    }
  }
  return out;
}

TEST(PixworkUnsharpMask, AStepIsSharpenedWhereItsDifferenceReachesTheThreshold) {
  cv::Mat step(30, 40, CV_8UC1, cv::Scalar(60));
  step(cv::Rect(20, 0, 20, 30)).setTo(180);
  Dib dib = DibOf(step, 8);
  ASSERT_EQ(pxop_unsharp_mask(dib.header(), 2, 5, 20), pixwork::kDone);
  const cv::Mat blurred = GaussianOf(step, 2.0);
  const cv::Mat out = RowsOf(dib);
  int sharpened = 0;
  for (int y = 0; y < step.rows; ++y) {
    for (int x = 0; x < step.cols; ++x) {
      const double in = step.at<uint8_t>(y, x);
      const double d = in - blurred.at<double>(y, x);
      // Two columns right of the step d is about 12.3, so 180 becomes 205; one column further d is
      // about 4.6 and the sample stays 180.
      const double expected = std::abs(d) >= 5 ? std::clamp(std::floor(in + 2 * d + 0.5), 0.0, 255.0) : in;
      sharpened += std::abs(d) >= 5;
      ASSERT_EQ(out.at<uint8_t>(y, x), expected) << x << "," << y << " d " << d;
    }
  }
  // Without this, a step whose differences all stayed under 5 would pass with nothing sharpened.
  EXPECT_GT(sharpened, 0);
}

TEST(PixworkUnsharpMask, NoiseBelowTheThresholdIsLeftAlone) {
  cv::Mat flat(48, 64, CV_8UC3);
  std::mt19937 rng(21);
  for (auto it = flat.begin<cv::Vec3b>(); it != flat.end<cv::Vec3b>(); ++it) {
    // A blur of values in 126..130 stays in that range, so no difference exceeds 4 and the
    // threshold of 5 is not reached.
    for (int c = 0; c < 3; ++c) (*it)[c] = uint8_t(126 + rng() % 5);  // 126..130
  }
  Dib dib = DibOf(flat, 24);
  const std::vector<uint8_t> before = dib.bytes;
  ASSERT_EQ(pxop_unsharp_mask(dib.header(), 2, 5, 20), pixwork::kDone);
  EXPECT_EQ(dib.bytes, before);
}

}  // namespace
