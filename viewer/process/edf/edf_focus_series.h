// A synthetic focus series with a known answer (test code only): a sharp textured
// picture over a tilted plane of depths; frame k is in focus at depth k, and each of
// its pixels is blurred by a Gaussian whose sigma is 0.8 x the pixel's distance from
// that plane.
#pragma once

#include "edf_test_support.h"

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

namespace edf_test {

struct FocusSeries {
  int32_t width;
  int32_t height;
  Rows sharp;
  std::vector<Rows> frames;
};

inline FocusSeries MakeFocusSeries(int32_t width, int32_t height, int count, uint32_t seed = 17) {
  FocusSeries s{width, height, Texture(width, height, seed), {}};
  const cv::Mat sharp(height, width, CV_8UC3, s.sharp.data(), EdfStride(width));
  // Blurred copies at sigma steps of 0.4; a pixel mixes the two around its own sigma.
  constexpr double kStep = 0.4;
  const double deepest = 0.8 * (count - 1);
  std::vector<cv::Mat> levels = {sharp.clone()};
  for (int j = 1; j * kStep <= deepest + kStep; ++j) {
    cv::Mat blurred;
    cv::GaussianBlur(sharp, blurred, cv::Size(0, 0), j * kStep, j * kStep, cv::BORDER_REFLECT_101);
    levels.push_back(blurred);
  }
  for (int k = 0; k < count; ++k) {
    s.frames.push_back(MakeRows(width, height, [&](int x, int y) {
      const double depth = (count - 1) * (0.7 * x / (width - 1) + 0.3 * y / (height - 1));
      const double level = 0.8 * std::abs(depth - k) / kStep;
      const size_t low = size_t(level);
      const double t = level - double(low);
      const cv::Vec3b a = levels[low].at<cv::Vec3b>(y, x);
      const cv::Vec3b b = levels[std::min(low + 1, levels.size() - 1)].at<cv::Vec3b>(y, x);
      std::array<int, 3> v{};
      for (int c = 0; c < 3; ++c) v[size_t(c)] = int(std::lround(a[c] * (1 - t) + b[c] * t));
      return v;
    }));
  }
  return s;
}

// Peak signal-to-noise ratio of 24-bit rows against the sharp picture, in dB.
inline double Psnr(const FocusSeries& s, const Rows& rows) {
  double sum = 0;
  for (int32_t y = 0; y < s.height; ++y) {
    for (size_t i = 0; i < 3 * size_t(s.width); ++i) {
      const size_t at = size_t(y) * EdfStride(s.width) + i;
      const double d = double(rows[at]) - double(s.sharp[at]);
      sum += d * d;
    }
  }
  return 10 * std::log10(255.0 * 255.0 / (sum / (3.0 * s.width * s.height)));
}

}  // namespace edf_test
