/*
 * Smooths an image while keeping its edges, and uses that smoothing to strengthen lightness
 * detail. Distances between neighbouring samples are measured once on the untouched input, growing
 * with the colour difference, and then steer three rounds of a row pass followed by a column pass,
 * each round with half the sigma of the one before. The passes are either recursive feedback or
 * box means over the stretched coordinates. The filter works in place, so callers that still need
 * the input must clone it first.
 */
#include "pixwork/domain_transform.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

namespace pixwork {
namespace {

// SigmaOfIteration divides by a term built from this count, so changing it rescales every round
// and not just the amount of work.
constexpr int kIterations = 3;

// Derivatives of the domain transform along rows (horizontal) and columns (vertical):
// 1 + sigmaS / sigmaR x the L1 distance to the previous sample, 1 for the first.
struct DomainDerivatives {
  cv::Mat horizontal;  // CV_32FC1
  cv::Mat vertical;    // CV_32FC1
};

// With sigmaS 60 and sigmaR 0.4 the ratio is 150, so a step of 0.1 in one channel gives 1 + 15 =
// 16, while equal neighbours stay 1 apart. Channel differences are summed, so all channels share
// one distance and are smoothed alike.
DomainDerivatives DerivativesOf(const cv::Mat& image, float ratio) {
  const int h = image.rows;
  const int w = image.cols;
  const int ch = image.channels();
  DomainDerivatives d{cv::Mat(h, w, CV_32FC1), cv::Mat(h, w, CV_32FC1)};
  for (int y = 0; y < h; ++y) {
    const float* row = image.ptr<float>(y);
    const float* above = y > 0 ? image.ptr<float>(y - 1) : nullptr;
    float* dh = d.horizontal.ptr<float>(y);
    float* dv = d.vertical.ptr<float>(y);
    for (int x = 0; x < w; ++x) {
      float sx = 0.f;
      float sy = 0.f;
      for (int c = 0; c < ch; ++c) {
        if (x > 0) sx += std::abs(row[x * ch + c] - row[(x - 1) * ch + c]);
        if (above != nullptr) sy += std::abs(row[x * ch + c] - above[x * ch + c]);
      }
      dh[x] = 1.f + sx * ratio;
      dv[x] = 1.f + sy * ratio;
    }
  }
  return d;
}

// Halves sigma each round and scales the rounds so that their squares add up to sigmaS squared.
// For sigmaS 60 the three values are about 52.4, 26.2 and 13.1.
float SigmaOfIteration(float sigmaS, int i) {
  return float(sigmaS * std::sqrt(3.0) * std::pow(2.0, kIterations - (i + 1)) /
               std::sqrt(std::pow(4.0, kIterations) - 1));
}

// Recursive filter, one pass along every row: feedback a^d forward, then backward.
void RecursiveRows(cv::Mat& image, const cv::Mat& weights) {
  const int w = image.cols;
  const int ch = image.channels();
  cv::parallel_for_(cv::Range(0, image.rows), [&](const cv::Range& r) {
    for (int y = r.start; y < r.end; ++y) {
      float* t = image.ptr<float>(y);
      const float* v = weights.ptr<float>(y);
      // Works in place from left to right, so t[x - 1] is already filtered and carries the
      // influence of the whole row before it. Swapping the direction would lose that.
      for (int x = 1; x < w; ++x) {
        for (int c = 0; c < ch; ++c) t[x * ch + c] += (t[(x - 1) * ch + c] - t[x * ch + c]) * v[x];
      }
      for (int x = w - 2; x >= 0; --x) {
        // Weight x + 1 belongs to the gap between x and x + 1, the one this step crosses; v[x]
        // would apply the gap on the other side.
        for (int c = 0; c < ch; ++c) t[x * ch + c] += (t[(x + 1) * ch + c] - t[x * ch + c]) * v[x + 1];
      }
    }
  });
}

// The same along every column, swept row by row so the inner loop runs along memory.
void RecursiveColumns(cv::Mat& image, const cv::Mat& weights) {
  const int h = image.rows;
  const int ch = image.channels();
  // Split by columns, because each row needs the finished row before it. The stripes touch
  // separate samples, so the threads do not interfere.
  cv::parallel_for_(cv::Range(0, image.cols), [&](const cv::Range& r) {
    for (int y = 1; y < h; ++y) {
      float* t = image.ptr<float>(y);
      const float* p = image.ptr<float>(y - 1);
      const float* v = weights.ptr<float>(y);
      for (int x = r.start; x < r.end; ++x) {
        for (int c = 0; c < ch; ++c) t[x * ch + c] += (p[x * ch + c] - t[x * ch + c]) * v[x];
      }
    }
    for (int y = h - 2; y >= 0; --y) {
      float* t = image.ptr<float>(y);
      const float* n = image.ptr<float>(y + 1);
      const float* v = weights.ptr<float>(y + 1);
      for (int x = r.start; x < r.end; ++x) {
        for (int c = 0; c < ch; ++c) t[x * ch + c] += (n[x * ch + c] - t[x * ch + c]) * v[x];
      }
    }
  });
}

// a^d for every derivative d, with a = exp(-sqrt(2) / sigma).
cv::Mat FeedbackOf(const cv::Mat& derivative, float sigma) {
  cv::Mat v;
  // Computes a^d as exp(d * ln a). For sigma 52.4, a distance of 1 gives about 0.97 and nearly
  // full blending, while 101 gives about 0.07, which all but stops it at an edge.
  cv::multiply(derivative, cv::Scalar(-std::sqrt(2.0) / sigma), v);
  cv::exp(v, v);
  return v;
}

// Normalised convolution, one pass along every row: the mean of the samples whose
// transformed coordinate lies within (ct - radius, ct + radius].
void BoxRows(cv::Mat& image, const cv::Mat& coordinates, float radius) {
  const int w = image.cols;
  const int ch = image.channels();
  cv::parallel_for_(cv::Range(0, image.rows), [&](const cv::Range& r) {
    // Running sums, with entry x holding the total of the samples before x, make a window's sum
    // one subtraction whatever its width. Doubles limit the rounding lost when two large totals
    // are subtracted.
    std::vector<double> sums(size_t(w + 1) * size_t(ch));
    std::vector<float> out(size_t(w) * size_t(ch));
    for (int y = r.start; y < r.end; ++y) {
      float* t = image.ptr<float>(y);
      const float* ct = coordinates.ptr<float>(y);
      for (int c = 0; c < ch; ++c) sums[size_t(c)] = 0.0;
      for (int x = 0; x < w; ++x) {
        for (int c = 0; c < ch; ++c) {
          sums[size_t((x + 1) * ch + c)] = sums[size_t(x * ch + c)] + double(t[x * ch + c]);
        }
      }
      // Both bounds only move forward, since the coordinates never decrease along a row, so the
      // whole row costs linear time. With coordinates 1, 2, 3, 20 and radius 2, x = 0 averages the
      // first three samples, and x = 3 gets lower 3 and upper 4, keeping its own value across the
      // edge.
      int lower = 0;
      int upper = 0;
      for (int x = 0; x < w; ++x) {
        const float low = ct[x] - radius;
        const float high = ct[x] + radius;
        while (lower < w && !(ct[lower] > low)) ++lower;
        while (upper < w && !(ct[upper] > high)) ++upper;
        const double n = double(upper - lower);
        for (int c = 0; c < ch; ++c) {
          out[size_t(x * ch + c)] = float((sums[size_t(upper * ch + c)] - sums[size_t(lower * ch + c)]) / n);
        }
      }
      std::copy(out.begin(), out.end(), t);
    }
  });
}

// Turns gaps into positions by a running total; gaps 1, 1, 16 become 1, 2, 18. Only differences
// between positions matter to BoxRows, so the starting value is of no account.
cv::Mat CumulativeAlongRows(const cv::Mat& derivative) {
  cv::Mat ct = derivative.clone();
  for (int y = 0; y < ct.rows; ++y) {
    float* row = ct.ptr<float>(y);
    for (int x = 1; x < ct.cols; ++x) row[x] += row[x - 1];
  }
  return ct;
}

}  // namespace

void DomainTransformFilter(cv::Mat& image, float sigmaS, float sigmaR, int flags) {
  CV_Assert(image.depth() == CV_32F && (image.channels() == 1 || image.channels() == 3));
  CV_Assert(sigmaS > 0.f && sigmaR > 0.f);
  // Taken before any pass alters the image, so later rounds still follow the original edges and
  // not the smoothed ones.
  const DomainDerivatives d = DerivativesOf(image, sigmaS / sigmaR);
  if (flags == kDomainNormalised) {
    const cv::Mat ctH = CumulativeAlongRows(d.horizontal);
    // Transposed so that columns lie along rows, which lets BoxRows serve both directions; the
    // image is transposed to match within each round.
    const cv::Mat ctV = CumulativeAlongRows(d.vertical.t());
    cv::Mat transposed;
    for (int i = 0; i < kIterations; ++i) {
      const float radius = float(std::sqrt(3.0) * SigmaOfIteration(sigmaS, i));
      BoxRows(image, ctH, radius);
      cv::transpose(image, transposed);
      BoxRows(transposed, ctV, radius);
      cv::transpose(transposed, image);
    }
    return;
  }
  // Any flag value other than kDomainNormalised ends up here.
  for (int i = 0; i < kIterations; ++i) {
    const float sigma = SigmaOfIteration(sigmaS, i);
    // The feedback is rebuilt each round because it depends on sigma, while the distances stay the
    // same.
    RecursiveRows(image, FeedbackOf(d.horizontal, sigma));
    RecursiveColumns(image, FeedbackOf(d.vertical, sigma));
  }
}

cv::Mat DomainDetailEnhance(const cv::Mat& bgr, float sigmaS, float sigmaR) {
  CV_Assert(bgr.type() == CV_32FC3);
  constexpr float kDetailFactor = 3.f;
  cv::Mat lab;
  cv::cvtColor(bgr, lab, cv::COLOR_BGR2Lab);
  std::vector<cv::Mat> channels;
  cv::split(lab, channels);
  // L is filtered on the scale OpenCV's 8-bit form uses (L / 255), so sigmaR means
  // the same for every depth.
  cv::Mat l;
  channels[0].convertTo(l, CV_32F, 1.0 / 255.0);
  // The filter overwrites its argument, and the untouched l is still needed for the difference
  // below.
  cv::Mat smooth = l.clone();
  DomainTransformFilter(smooth, sigmaS, sigmaR, kDomainRecursive);
  // Triples what the smoothing removed: l 0.52 over smooth 0.50 becomes 0.56. Strong edges survive
  // in smooth, so their difference is small and they are boosted little.
  cv::Mat enhanced = smooth + (l - smooth) * kDetailFactor;
  // Undoes the division by 255 before the merge; the two colour channels go back unchanged.
  enhanced.convertTo(channels[0], CV_32F, 255.0);
  cv::merge(channels, lab);
  cv::Mat out;
  cv::cvtColor(lab, out, cv::COLOR_Lab2BGR);
  return out;
}

}  // namespace pixwork
