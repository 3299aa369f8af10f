// A synthetic focus series whose sharp picture is known, for the tests and the
// benchmark of live focus stacking: a textured scene on a depth ramp (0 at the left
// column, 1 at the right), frame k focused on depth (k + 0.5) / frames and blurred
// column by column by a Gaussian whose sigma grows with the distance from that plane.
// Test and benchmark code only.
#pragma once

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pixwork_live_test {

struct FocusSeriesShape {
  cv::Size size;
  int frames = 12;
  int margin = 8;              // scene beyond the frame, room for camera shifts
  double blurPerPlane = 0.6;   // sigma one focus plane away
  uint64_t seed = 20261220;
};

struct FocusSeries {
  cv::Mat sharp;               // the scene as an unmoved camera sees it
  std::vector<cv::Mat> still;  // frames of a camera that does not move
  std::vector<cv::Mat> moving; // the same focus planes through a camera shifted by `shifts`
};

// Texture at two scales and a few hard outlines, so every region has detail to focus on.
inline cv::Mat TexturedScene(cv::Size size, uint64_t seed) {
  cv::RNG rng(seed);
  cv::Mat coarse(size.height / 6, size.width / 6, CV_8UC3);
  rng.fill(coarse, cv::RNG::UNIFORM, 0, 256);
  cv::resize(coarse, coarse, size, 0, 0, cv::INTER_CUBIC);
  cv::Mat fine(size, CV_8UC3);
  rng.fill(fine, cv::RNG::UNIFORM, 0, 256);
  cv::GaussianBlur(fine, fine, cv::Size(0, 0), 0.8);
  cv::Mat scene;
  cv::addWeighted(coarse, 0.5, fine, 0.5, 0, scene);
  for (int i = 0; i < 12; ++i) {
    const cv::Point p(rng.uniform(0, size.width), rng.uniform(0, size.height));
    const int radius = rng.uniform(3, std::max(4, size.width / 16));
    cv::circle(scene, p, radius, cv::Scalar(rng.uniform(0, 256), rng.uniform(0, 256), 255), 1);
  }
  return scene;
}

// Frame k of the moving series is the view shifted by shifts[k] (|x|, |y| <= margin).
inline FocusSeries MakeFocusSeries(const FocusSeriesShape& shape, const std::vector<cv::Point>& shifts) {
  const cv::Mat scene =
      TexturedScene(cv::Size(shape.size.width + 2 * shape.margin, shape.size.height + 2 * shape.margin), shape.seed);
  constexpr double kSigmaStep = 0.25;
  std::vector<cv::Mat> blurred;
  for (int j = 0; j * kSigmaStep <= shape.blurPerPlane * shape.frames; ++j) {
    cv::Mat b = scene.clone();
    if (j > 0) cv::GaussianBlur(scene, b, cv::Size(0, 0), j * kSigmaStep);
    blurred.push_back(b);
  }
  FocusSeries s;
  const cv::Rect view(cv::Point(shape.margin, shape.margin), shape.size);
  s.sharp = scene(view).clone();
  for (int k = 0; k < shape.frames; ++k) {
    cv::Mat frame(scene.size(), CV_8UC3);
    for (int x = 0; x < scene.cols; ++x) {
      const double depth = double(x) / (scene.cols - 1);
      const double planes = std::abs(depth - (k + 0.5) / shape.frames) * shape.frames;
      const size_t j =
          std::min(blurred.size() - 1, size_t(std::lround(planes * shape.blurPerPlane / kSigmaStep)));
      blurred[j].col(x).copyTo(frame.col(x));
    }
    s.still.push_back(frame(view).clone());
    const cv::Point shift = size_t(k) < shifts.size() ? shifts[size_t(k)] : cv::Point(0, 0);
    s.moving.push_back(frame(view + shift).clone());
  }
  return s;
}

}  // namespace pixwork_live_test
