// Which pixels a class takes, and the channels it reads.
#include <algorithm>
#include <cmath>

#include "segm_engine.h"

namespace pixwork::segm {
namespace {

// Swapping first and clamping afterwards keeps lo <= hi, because clamping both ends preserves
// their order. With maximum 255, the pair 300 and -5 becomes -5 and 300, then 0 and 255.
void Ordered(int32_t a, int32_t b, int maximum, int& lo, int& hi) {
  if (a > b) std::swap(a, b);
  lo = int(std::clamp<int32_t>(a, 0, maximum));
  hi = int(std::clamp<int32_t>(b, 0, maximum));
}

// Limits read from presets: NaN leaves that side open, a reversed pair is taken in order.
void Limits(double smallest, double largest, double& lo, double& hi) {
  lo = std::isnan(smallest) ? -std::numeric_limits<double>::infinity() : smallest;
  hi = std::isnan(largest) ? std::numeric_limits<double>::infinity() : largest;
  // An open side cannot cause a swap: minus infinity exceeds no number, and no number exceeds
  // infinity. The object limits can then be compared without a NaN test.
  if (lo > hi) std::swap(lo, hi);
}

}  // namespace

int32_t NormaliseClass(const SegmClassParam& p, const SegmClassLimits& l, int maximum, ClassRecord& out) {
  if (p.method < 0 || p.method > 5) return kInvalidArg;
  if (p.cubeCount > kMaxCubes) return kInvalidArg;
  const int32_t cubes = std::max<int32_t>(p.cubeCount, 0);
  if (cubes > 0 && p.cubes == nullptr) return kInvalidArg;
  // The record is built aside and moved into out at the end, so a refused call leaves out as it
  // was.
  ClassRecord r;
  r.enable = p.enable != 0;
  r.method = p.method;
  // These pairs bound whichever channels the method reads: Membership compares them with R, G, B
  // for method 0 and with V, S, H for method 1.
  Ordered(p.rmin, p.rmax, maximum, r.lo[0], r.hi[0]);
  Ordered(p.gmin, p.gmax, maximum, r.lo[1], r.hi[1]);
  Ordered(p.bmin, p.bmax, maximum, r.lo[2], r.hi[2]);
  // The cube list belongs to the caller, who frees it after the call.
  if (p.method == 2) {
    r.cubes.reserve(size_t(cubes));
    for (int32_t i = 0; i < cubes; ++i) {
      const SegmColorCube& c = p.cubes[i];
      Cube k;
      Ordered(c.rmin, c.rmax, maximum, k.lo[0], k.hi[0]);
      Ordered(c.gmin, c.gmax, maximum, k.lo[1], k.hi[1]);
      Ordered(c.bmin, c.bmax, maximum, k.lo[2], k.hi[2]);
      k.invert = c.invert != 0;
      r.cubes.push_back(k);
    }
  }
  r.colour[0] = std::clamp(l.red, 0, maximum);
  r.colour[1] = std::clamp(l.green, 0, maximum);
  r.colour[2] = std::clamp(l.blue, 0, maximum);
  Limits(l.smallestArea, l.largestArea, r.minArea, r.maxArea);
  Limits(l.smallestPerimeter, l.largestPerimeter, r.minPerimeter, r.maxPerimeter);
  r.labelColour = l.labelColour;
  out = std::move(r);
  return kDone;
}

const cv::Mat& Engine::Grey() {
  if (grey_.empty()) {
    cv::Mat g(rgb_.rows, rgb_.cols, CV_16U);
    for (int y = 0; y < rgb_.rows; ++y) {
      const auto* in = rgb_.ptr<uint16_t>(y);
      auto* out = g.ptr<uint16_t>(y);
      for (int x = 0; x < rgb_.cols; ++x) {
        // The weights add up to 1000 and the 500 rounds to nearest, so grey stays within the
        // sample range and can index the Otsu histogram. R, G, B of 200, 100, 50 give 124700 /
        // 1000 = 124.
        out[x] = uint16_t((299u * in[3 * x] + 587u * in[3 * x + 1] + 114u * in[3 * x + 2] + 500u) / 1000u);
      }
    }
    grey_ = g;
  }
  return grey_;
}

const cv::Mat& Engine::Vsh() {
  if (vsh_.empty()) {
    cv::Mat v(rgb_.rows, rgb_.cols, CV_16UC3);
    const double m = maximum_;
    for (int y = 0; y < rgb_.rows; ++y) {
      const auto* in = rgb_.ptr<uint16_t>(y);
      auto* out = v.ptr<uint16_t>(y);
      for (int x = 0; x < rgb_.cols; ++x) {
        const int r = in[3 * x], g = in[3 * x + 1], b = in[3 * x + 2];
        const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
        const int d = hi - lo;
        // Hue is in degrees and stays 0 for a grey pixel, where d would divide by zero. With
        // maximum 255, R, G, B of 200, 100, 50 have d = 150 and hue 60 * 50 / 150 = 20, stored as
        // V 200, S 191, H 14.
        double hue = 0;
        if (d > 0) {
          if (hi == r) hue = 60.0 * double(g - b) / d;
          else if (hi == g) hue = 60.0 * double(b - r) / d + 120.0;
          else hue = 60.0 * double(r - g) / d + 240.0;
          // Reds that lean to blue come out negative: 200, 50, 100 gives -20, which becomes 340.
          if (hue < 0) hue += 360.0;
        }
        out[3 * x] = uint16_t(hi);
        out[3 * x + 1] = uint16_t(hi == 0 ? 0 : std::lround(double(d) * m / hi));
        out[3 * x + 2] = uint16_t(std::min<long>(std::lround(hue * m / 360.0), long(maximum_)));
      }
    }
    vsh_ = v;
  }
  return vsh_;
}

int OtsuThreshold(const cv::Mat& grey, const cv::Mat& mask, int maximum) {
  std::vector<double> hist(size_t(maximum) + 1, 0.0);
  double total = 0;
  for (int y = 0; y < grey.rows; ++y) {
    const auto* g = grey.ptr<uint16_t>(y);
    const auto* m = mask.ptr<uint8_t>(y);
    for (int x = 0; x < grey.cols; ++x) {
      if (m[x]) hist[g[x]] += 1, total += 1;
    }
  }
  if (total == 0) return 0;
  double sum = 0;
  for (size_t t = 0; t < hist.size(); ++t) sum += double(t) * hist[t];
  double below = 0, sumBelow = 0, best = -1;
  int threshold = 0;
  // The last level is left out as a threshold, since no pixel could lie above it.
  for (size_t t = 0; t + 1 < hist.size(); ++t) {
    below += hist[t];
    sumBelow += double(t) * hist[t];
    const double above = total - below;
    // Both sides need pixels, or the means below would divide by zero. If all counted pixels share
    // one level, every t is skipped and the answer is 0.
    if (below == 0 || above == 0) continue;
    const double d = sumBelow / below - (sum - sumBelow) / above;
    const double between = below * above * d * d;
    // The strict comparison keeps the lowest of equally good levels. For the samples 10, 10, 200
    // every t from 10 to 199 scores 2 * 1 * 190 * 190 = 72200, and 10 is returned.
    if (between > best) best = between, threshold = int(t);
  }
  return threshold;
}

cv::Mat Engine::Membership(const ClassRecord& c) {
  cv::Mat m;
  switch (c.method) {
    case 0:
    case 1:
      cv::inRange(c.method == 0 ? rgb_ : Vsh(), cv::Scalar(c.lo[0], c.lo[1], c.lo[2]),
                  cv::Scalar(c.hi[0], c.hi[1], c.hi[2]), m);
      break;
    case 2: {
      m = cv::Mat::zeros(rgb_.rows, rgb_.cols, CV_8U);
      cv::Mat inside;
      // Plain cubes are joined first and inverted ones cut out in a second pass, so an inverted
      // cube wins wherever it stands in the list. A list of inverted cubes alone selects no pixel.
      for (const Cube& k : c.cubes) {
        if (k.invert) continue;
        cv::inRange(rgb_, cv::Scalar(k.lo[0], k.lo[1], k.lo[2]), cv::Scalar(k.hi[0], k.hi[1], k.hi[2]), inside);
        m.setTo(255, inside);
      }
      for (const Cube& k : c.cubes) {
        if (!k.invert) continue;
        cv::inRange(rgb_, cv::Scalar(k.lo[0], k.lo[1], k.lo[2]), cv::Scalar(k.hi[0], k.hi[1], k.hi[2]), inside);
        m.setTo(0, inside);
      }
      break;
    }
    default: {  // the Otsu methods and the watershed's foreground
      const cv::Mat& g = Grey();
      cv::Mat region = cv::Mat::zeros(g.rows, g.cols, CV_8U);
      region(cv::Rect(roi.x0, roi.y0, roi.x1 - roi.x0, roi.y1 - roi.y0)).setTo(1);
      // The threshold counts the region's pixels only, but the comparison below covers the whole
      // picture; Run clears what lies outside the region.
      const int t = OtsuThreshold(g, region, maximum_);
      // Method 4 takes the dark side, including the threshold level itself; methods 3 and 5 take
      // the bright side.
      if (c.method == 4) {
        cv::compare(g, cv::Scalar(t), m, cv::CMP_LE);
      } else {
        cv::compare(g, cv::Scalar(t), m, cv::CMP_GT);
      }
      break;
    }
  }
  // inRange, compare and setTo mark members with 255, while the object code expects masks of 0 and
  // 1.
  cv::min(m, 1, m);
  return m;
}

}  // namespace pixwork::segm
