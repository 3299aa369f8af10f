// Aligns a frame to a reference: translation by phase correlation on a small pyramid
// level, then an affine refinement by ECC on two levels, accepted only when it
// converged well and looks like camera motion.
#include "pixwork/dib_view.h"
#include "pixwork/frame_matcher.h"
#include "pixwork/pixwork.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/video/tracking.hpp>

#include <cmath>
#include <vector>

namespace {

constexpr int kTopSide = 512;
constexpr double kMinCorrelation = 0.6;
constexpr int kNotAligned = -1;

std::vector<cv::Mat> GreyPyramid(const cv::Mat& bgr) {
  cv::Mat grey;
  cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
  grey.convertTo(grey, CV_32F);
  return pixwork::GreyPyramidOf(grey);
}

bool Plausible(const cv::Mat& warp, int width, int height) {
  const double a = warp.at<float>(0, 0);
  const double b = warp.at<float>(0, 1);
  const double c = warp.at<float>(1, 0);
  const double d = warp.at<float>(1, 1);
  const double tx = warp.at<float>(0, 2);
  const double ty = warp.at<float>(1, 2);
  const double scaleX = std::hypot(a, c);
  const double det = a * d - b * c;
  if (!(scaleX > 0.0) || !(det > 0.0)) return false;
  const double scaleY = det / scaleX;
  const double shear = (a * b + c * d) / det;
  const double rotation = std::atan2(c, a) * 180.0 / CV_PI;
  return std::abs(tx) <= width / 4.0 && std::abs(ty) <= height / 4.0 && scaleX >= 0.9 && scaleX <= 1.1 &&
         scaleY >= 0.9 && scaleY <= 1.1 && std::abs(rotation) <= 5.0 && std::abs(shear) < 0.02;
}

// The affine warp taking reference coordinates to frame coordinates at full size, or
// an empty matrix when none was found.
cv::Mat EstimateWarp(const cv::Mat& frame, const cv::Mat& reference) {
  const std::vector<cv::Mat> f = GreyPyramid(frame);
  const std::vector<cv::Mat> r = GreyPyramid(reference);
  const int top = int(f.size()) - 1;
  const cv::Point2d shift = pixwork::TopLevelTranslation(f, r).shift;
  cv::Mat warp = cv::Mat::eye(2, 3, CV_32F);
  warp.at<float>(0, 2) = float(shift.x);
  warp.at<float>(1, 2) = float(shift.y);
  const cv::TermCriteria criteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 50, 1e-5);
  double correlation = 0.0;
  const int finest = std::max(0, top - 1);
  for (int level = top; level >= finest; --level) {
    if (level != top) {
      warp.at<float>(0, 2) *= 2.f;
      warp.at<float>(1, 2) *= 2.f;
    }
    correlation = cv::findTransformECC(r[size_t(level)], f[size_t(level)], warp, cv::MOTION_AFFINE, criteria,
                                       cv::noArray(), 5);
  }
  const float toFull = float(1 << finest);
  warp.at<float>(0, 2) *= toFull;
  warp.at<float>(1, 2) *= toFull;
  if (!(correlation >= kMinCorrelation) || !Plausible(warp, frame.cols, frame.rows)) return {};
  return warp;
}

}  // namespace

namespace pixwork {

std::vector<cv::Mat> GreyPyramidOf(cv::Mat grey) {
  std::vector<cv::Mat> levels{std::move(grey)};
  while (std::max(levels.back().cols, levels.back().rows) > kTopSide) {
    cv::Mat next;
    cv::pyrDown(levels.back(), next);
    levels.push_back(next);
  }
  return levels;
}

Translation TopLevelTranslation(const std::vector<cv::Mat>& frame, const std::vector<cv::Mat>& reference) {
  cv::Mat f = frame.back();
  cv::Mat r = reference.back();
  if (f.depth() != CV_32F) f.convertTo(f, CV_32F);
  if (r.depth() != CV_32F) r.convertTo(r, CV_32F);
  cv::Mat window;
  cv::createHanningWindow(window, r.size(), CV_32F);
  // Windowed here: phaseCorrelate applies its window in place when the sides are
  // already DFT sizes, which would change the caller's pyramids.
  cv::Mat rw;
  cv::Mat fw;
  cv::multiply(r, window, rw);
  cv::multiply(f, window, fw);
  Translation t;
  t.shift = cv::phaseCorrelate(rw, fw, cv::noArray(), &t.response);
  return t;
}

}  // namespace pixwork

int32_t pxop_matcher(uint8_t* frame, const uint8_t* reference, int width, int height) {
  if (frame == nullptr || reference == nullptr || width < 1 || height < 1 || width > pixwork::kMaxSide ||
      height > pixwork::kMaxSide) {
    return pixwork::kInvalidArg;
  }
  const size_t stride = size_t(dib_layout::Stride(width, 24));
  cv::Mat rows(height, width, CV_8UC3, frame, stride);
  const cv::Mat referenceRows(height, width, CV_8UC3, const_cast<uint8_t*>(reference), stride);
  cv::Mat warp;
  try {
    warp = EstimateWarp(rows, referenceRows);
  } catch (const cv::Exception& e) {
    // ECC throws when it does not converge: no alignment, not an error.
    if (e.code == cv::Error::StsNoMem) return pixwork::kOutOfMemory;
    return kNotAligned;
  } catch (...) {
    return pixwork::StatusOfCurrentException();
  }
  if (warp.empty()) return kNotAligned;
  return pixwork::Guarded([&] {
    cv::Mat aligned;
    cv::warpAffine(rows, aligned, warp, rows.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
    aligned.copyTo(rows);
    return pixwork::kDone;
  });
}
