// Automatic multi-scale retinex: the pieces its tests reach directly.
#pragma once

#include <opencv2/core.hpp>

namespace pixwork {

// Gaussian blur of a single-channel float picture. Sigmas above 16 are blurred on a
// copy reduced (area) by the power of two that brings the sigma to 16 or below and
// enlarged back bilinearly: the large scales then cost what a small one does.
cv::Mat RetinexBlur(const cv::Mat& intensity, double sigma);

}  // namespace pixwork
