// The translation step of the frame matcher, shared with the live engines: phase
// correlation with a Hanning window on the top level of a grey pyramid.
#pragma once

#include <opencv2/core.hpp>

#include <vector>

namespace pixwork {

// Grey pyramid from `grey` (its depth kept), finest first, halved until the long side
// of the last level is at most 512.
std::vector<cv::Mat> GreyPyramidOf(cv::Mat grey);

struct Translation {
  cv::Point2d shift;      // frame content relative to the reference, in top-level pixels
  double response = 0.0;  // height of the correlation peak, 0..1
};

// The translation of `frame` against `reference` (pyramids of one size) on their top
// level, in floats; multiply the shift by 2^(levels - 1) for full-size pixels.
Translation TopLevelTranslation(const std::vector<cv::Mat>& frame, const std::vector<cv::Mat>& reference);

}  // namespace pixwork
