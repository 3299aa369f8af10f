// The domain transform (edge-aware smoothing by geodesic distance along rows and
// columns) in 32-bit float, for pictures whose samples do not fit 8 bits. It follows
// the steps OpenCV's photo module runs on 8-bit pictures: three iterations of a
// horizontal and a vertical pass, with the recursive or the normalised-convolution
// filter, and its detail enhancement on L of Lab.
#pragma once

#include <opencv2/core.hpp>

namespace pixwork {

inline constexpr int kDomainRecursive = 1;
inline constexpr int kDomainNormalised = 2;

// Filters `image` (CV_32FC1 or CV_32FC3, samples 0..1) in place. sigmaS is in pixels,
// sigmaR in sample units; both must be above 0.
void DomainTransformFilter(cv::Mat& image, float sigmaS, float sigmaR, int flags);

// Detail enhancement of a BGR picture (CV_32FC3, samples 0..1): L of Lab is smoothed
// by the recursive filter and its detail tripled; the result is BGR, not clamped.
cv::Mat DomainDetailEnhance(const cv::Mat& bgr, float sigmaS, float sigmaR);

}  // namespace pixwork
