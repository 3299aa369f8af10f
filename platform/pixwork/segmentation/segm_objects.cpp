// Objects of a class: components, the distance watershed, holes, borders, limits and
// the measures of each object.
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <queue>
#include <tuple>

#include "segm_engine.h"

namespace pixwork::segm {
namespace {

constexpr float kMarkerHeight = 0.5f;  // h of the h-maxima that seed the watershed

// Morphological reconstruction by dilation of `marker` under `mask` (both CV_32F).
cv::Mat Reconstruct(cv::Mat marker, const cv::Mat& mask) {
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, {3, 3});
  cv::Mat next;
  for (;;) {
    // The very low border value keeps the outside of the image from raising edge pixels. Each
    // round spreads the marker by one pixel in eight directions, and the minimum with the mask
    // caps it, until a round changes nothing.
    cv::dilate(marker, next, kernel, {-1, -1}, 1, cv::BORDER_CONSTANT, cv::Scalar(-1e30));
    cv::min(next, mask, next);
    if (cv::countNonZero(next != marker) == 0) return next;
    // The swap recycles both buffers, so the pixels of the caller's marker are overwritten.
    std::swap(marker, next);
  }
}

}  // namespace

int WatershedSplit(const cv::Mat& mask, cv::Mat& labels) {
  // Padded by one background pixel so that the box's edge is no object edge.
  cv::Mat padded;
  cv::copyMakeBorder(mask, padded, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
  cv::Mat dist;
  cv::distanceTransform(padded, dist, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
  cv::Mat lowered = dist - kMarkerHeight;
  const cv::Mat dome = dist - Reconstruct(lowered, dist);
  // A peak becomes a seed only if it rises at least kMarkerHeight above the pass to a higher one.
  // Next to a peak of 3.0 across a saddle of 2.0, a peak of 2.2 is rebuilt to 2.0 and its dome of
  // 0.2 is too low, while a second peak of 3.0 is rebuilt to 2.5 and keeps the full 0.5. The small
  // tolerance absorbs float rounding.
  cv::Mat markers = (dome >= kMarkerHeight - 1e-4f) & (padded > 0);
  cv::Mat seeds;
  // connectedComponents counts the background as a label, hence the minus one.
  const int count = cv::connectedComponents(markers, seeds, 8, CV_32S) - 1;

  // Flooding from the seeds, the deepest distance first; equal depths in the order
  // reached, so the split never depends on anything but the mask.
  using Entry = std::tuple<float, int64_t, int, int>;  // -distance, order, row, column
  std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
  int64_t order = 0;
  for (int y = 0; y < seeds.rows; ++y) {
    for (int x = 0; x < seeds.cols; ++x) {
      if (seeds.at<int32_t>(y, x) > 0) queue.emplace(-dist.at<float>(y, x), order++, y, x);
    }
  }
  while (!queue.empty()) {
    const auto [depth, o, y, x] = queue.top();
    queue.pop();
    const int32_t label = seeds.at<int32_t>(y, x);
    for (int dy = -1; dy <= 1; ++dy) {
      for (int dx = -1; dx <= 1; ++dx) {
        const int ny = y + dy, nx = x + dx;
        if (ny < 0 || nx < 0 || ny >= seeds.rows || nx >= seeds.cols) continue;
        if (!padded.at<uint8_t>(ny, nx) || seeds.at<int32_t>(ny, nx) != 0) continue;
        // A pixel is labelled when it is reached, not when it is taken from the queue, so it is
        // queued once. No dividing line is left between parts; they touch each other.
        seeds.at<int32_t>(ny, nx) = label;
        queue.emplace(-dist.at<float>(ny, nx), order++, ny, nx);
      }
    }
  }
  labels = seeds(cv::Rect(1, 1, mask.cols, mask.rows)).clone();
  return count;
}

SegmObject Measure(const Blob& blob, const cv::Mat& grey, int classIndex, bool withPerimeter) {
  SegmObject o{};
  o.classIndex = classIndex;
  double n = 0, sx = 0, sy = 0, sg = 0;
  for (int y = 0; y < blob.box.height; ++y) {
    const auto* m = blob.mask.ptr<uint8_t>(y);
    // The mask is box-sized but grey covers the whole picture, so the row and column are offset by
    // the box corner.
    const auto* g = grey.ptr<uint16_t>(blob.box.y + y) + blob.box.x;
    for (int x = 0; x < blob.box.width; ++x) {
      if (!m[x]) continue;
      n += 1;
      sx += x;
      sy += y;
      sg += g[x];
    }
  }
  if (n == 0) return o;
  o.centreX = float(sx / n + blob.box.x);
  o.centreY = float(sy / n + blob.box.y);
  o.meanIntensity = sg / n;
  o.area = n;
  if (withPerimeter) {
    // The outer boundaries traced through the boundary pixels' centres.
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(blob.mask.clone(), contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_NONE);
    double p = 0;
    for (const auto& c : contours) {
      // A single-pixel contour has no steps; without this test its one point would be paired with
      // itself and count as length 1.
      if (c.size() < 2) continue;
      for (size_t i = 0; i < c.size(); ++i) {
        // The index wraps so that the last point closes the loop. A 3 by 3 square has 8 boundary
        // points and so a perimeter of 8.
        const cv::Point d = c[(i + 1) % c.size()] - c[i];
        p += (d.x != 0 && d.y != 0) ? std::numbers::sqrt2 : 1.0;
      }
    }
    o.perimeter = p;
  }
  o.equivalentDiameter = float(std::sqrt(4.0 * n / std::numbers::pi));
  // An object without a perimeter gets 0 instead of a division by zero. The path runs through
  // pixel centres, so small objects can exceed 1: a 3 by 3 square gives 4 * pi * 9 / 64, about
  // 1.77.
  o.circularity = o.perimeter > 0 ? float(4.0 * std::numbers::pi * n / (o.perimeter * o.perimeter)) : 0.0f;
  return o;
}

namespace {

// Background pixels of the box that an object encloses (no path to the box's outside),
// less the pixels of any class.
void FillHoles(Blob& blob, const cv::Mat& claimed) {
  cv::Mat padded;
  cv::copyMakeBorder(blob.mask, padded, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
  cv::Mat outside = padded.clone();
  // The padding joins all open background around the object, so one fill from the corner reaches
  // it. The fill is 4-connected to match 8-connected objects: it cannot slip through a diagonal
  // step of the outline.
  cv::floodFill(outside, cv::Point(0, 0), cv::Scalar(2), nullptr, cv::Scalar(0), cv::Scalar(0), 4);
  // The object is 1 and the reached background 2, so what is still 0 is enclosed.
  const cv::Mat holes = outside(cv::Rect(1, 1, blob.mask.cols, blob.mask.rows)) == 0;
  const cv::Mat free = claimed(blob.box) == 0;
  blob.mask.setTo(1, holes & free);
}

bool TouchesBorder(const Blob& b, const Rect& roi) {
  // The border is that of the region, not of the picture. Its right and bottom ends are exclusive:
  // a box at x 90 with width 10 touches a region whose x1 is 100.
  return b.box.x == roi.x0 || b.box.y == roi.y0 || b.box.x + b.box.width == roi.x1 ||
         b.box.y + b.box.height == roi.y1;
}

int64_t FirstPixel(const Blob& b, int width) {
  for (int y = 0; y < b.box.height; ++y) {
    const auto* m = b.mask.ptr<uint8_t>(y);
    for (int x = 0; x < b.box.width; ++x) {
      // The index counts over the full picture width, so objects from different boxes and classes
      // sort together. In a picture 100 wide, row 5 and column 12 give 512.
      if (m[x]) return int64_t(b.box.y + y) * width + b.box.x + x;
    }
  }
  return int64_t(b.box.y) * width + b.box.x;
}

}  // namespace

std::vector<Measured> ClassObjects(const cv::Mat& pixels, const cv::Mat& claimed, const cv::Mat& grey,
                                   const ClassRecord& record, int classIndex, const Options& options,
                                   const Rect& roi, cv::Mat& components) {
  cv::Mat stats, centroids;
  const int count = cv::connectedComponentsWithStats(pixels, components, stats, centroids, 8, CV_32S);
  const bool split = options.scene == 1 || record.method == 3;
  std::vector<Blob> blobs;
  for (int k = 1; k < count; ++k) {
    const cv::Rect box(stats.at<int>(k, cv::CC_STAT_LEFT), stats.at<int>(k, cv::CC_STAT_TOP),
                       stats.at<int>(k, cv::CC_STAT_WIDTH), stats.at<int>(k, cv::CC_STAT_HEIGHT));
    // Comparing with k drops other components that reach into the same box. The result is a new
    // matrix, so the next class can reuse the components buffer without changing this mask.
    cv::Mat mask = components(box) == k;
    cv::min(mask, 1, mask);
    if (!split) {
      blobs.push_back(Blob{box, mask});
      continue;
    }
    cv::Mat parts;
    const int n = WatershedSplit(mask, parts);
    if (n <= 1) {
      blobs.push_back(Blob{box, mask});
      continue;
    }
    for (int p = 1; p <= n; ++p) {
      cv::Mat part = parts == p;
      const cv::Rect inner = cv::boundingRect(part);
      if (inner.area() == 0) continue;
      cv::Mat partMask = part(inner).clone();
      cv::min(partMask, 1, partMask);
      // The part's box is relative to the component's box and is shifted back to picture
      // coordinates.
      blobs.push_back(Blob{inner + box.tl(), partMask});
    }
  }
  std::vector<Measured> out;
  for (Blob& b : blobs) {
    // Holes are filled before measuring, so the area, mean and limits include them. Filling stays
    // inside the box and therefore does not affect the border test.
    if (options.fillHoles) FillHoles(b, claimed);
    if (options.cleanBorders && TouchesBorder(b, roi)) continue;
    SegmObject o = Measure(b, grey, classIndex, true);
    // Both limits are inclusive: an object whose area equals minArea or maxArea is kept.
    if (o.area < record.minArea || o.area > record.maxArea) continue;
    if (o.perimeter < record.minPerimeter || o.perimeter > record.maxPerimeter) continue;
    // The first pixel must be found before the blob is moved into the result on the next line.
    const int64_t first = FirstPixel(b, pixels.cols);
    out.push_back(Measured{std::move(b), o, first});
  }
  return out;
}

}  // namespace pixwork::segm
