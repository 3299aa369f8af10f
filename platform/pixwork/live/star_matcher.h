// Stars of a deep-sky frame and the similarity transform that lays one frame's stars
// onto another's, for aligning live frames before they are stacked.
//
// Detection works on Y: the background is the median of the frame, the noise the
// median absolute deviation scaled to a standard deviation (at least one sample
// level); a star is a group of at least 3 connected pixels (8-neighbourhood) above the
// threshold background + 5 noise, placed at its intensity-weighted centroid and ranked
// by its summed weight. The weights are Y above the threshold, so the group's ragged
// rim, where noise decides which pixels belong, hardly moves the centroid. A lone hot
// pixel is never a star.
//
// Matching: triangles of each star list are compared by their shape (the two shorter
// sides over the longest, which a similarity keeps; mirrored triangles are told apart
// by their turn). Each pair of like triangles votes for its three star pairs; pairs of
// the most voted star pairs give the hypotheses of a RANSAC search for the similarity
// with the most stars within 1.5 pixels, refined by least squares over them.
#pragma once

#include <opencv2/core.hpp>

#include <cstddef>
#include <optional>
#include <vector>

namespace pixwork::live {

struct Star {
  cv::Point2d position;  // pixel centres at whole coordinates
  double flux = 0;       // summed intensity above the detection threshold
};

// The brightest `most` stars of a grey frame (CV_8U or CV_16U), brightest first.
std::vector<Star> FindStars(const cv::Mat& grey, size_t most = 30);

// x' = a x - b y + tx, y' = b x + a y + ty: rotation by atan2(b, a), scale hypot(a, b).
struct Similarity {
  double a = 1;
  double b = 0;
  double tx = 0;
  double ty = 0;

  cv::Point2d Apply(cv::Point2d p) const { return {a * p.x - b * p.y + tx, b * p.x + a * p.y + ty}; }
  double Scale() const;
  double AngleDegrees() const;
  cv::Matx23d Matrix() const { return {a, -b, tx, b, a, ty}; }
  static Similarity Translation(cv::Point2d shift) { return {1, 0, shift.x, shift.y}; }
};

struct StarMatch {
  Similarity toReference;  // maps the frame's star positions onto the reference's
  size_t matched = 0;      // stars within the tolerance
  double rms = 0;          // their residual, pixels
};

inline constexpr double kStarTolerance = 1.5;  // pixels

// The similarity taking `frame`'s stars onto `reference`'s, or none: at least 3 stars
// must match within kStarTolerance, at least 4 when both lists hold 6 or more, and at
// least a third of the shorter list: three stars of another field line up with three
// of this one by chance often enough to ruin a stack.
std::optional<StarMatch> MatchStars(const std::vector<Star>& frame, const std::vector<Star>& reference);

// `frame` resampled bilinearly into the reference's geometry: out(p) = frame(T^-1 p)
// for the transform T taking frame coordinates onto the reference's. Border pixels
// repeat the frame's edge.
void WarpOntoReference(const cv::Mat& frame, const Similarity& toReference, cv::Mat& out);

}  // namespace pixwork::live
