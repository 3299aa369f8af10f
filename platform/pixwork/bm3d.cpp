/*
 * Removes noise from a grey picture in two passes over overlapping blocks. For each reference
 * block a pass gathers similar blocks, transforms them as a stack (a DCT within each block, a Haar
 * transform across them), shrinks the coefficients and adds the restored blocks into weighted
 * sums. The first pass zeroes small coefficients; its result then guides the matching and the
 * shrinking of the second, which filters the original noisy picture again. Work is split into
 * bands with sums of their own, added in a fixed order, so the result does not depend on the
 * thread count.
 */
#include "pixwork/bm3d.h"

#include "pixwork/dib_view.h"
#include "pixwork/pixwork.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace pixwork {
namespace {

// Has to be a power of two, because the Haar transform halves the group at each level; it also
// sizes the coefficient buffers in RunBand.
constexpr int kMaxGroup = 16;
constexpr float kHardThreshold = 2.7f;
constexpr double kKaiserBeta = 2.0;
// Reference rows per band: fixed, so the bands (and the order their sums are added
// in) do not depend on the thread count.
constexpr int kBandReferenceRows = 4;

struct Candidate {
  float distance;
  int y;
  int x;
};

// Orthonormal DCT-II matrix of side n, row k = frequency.
std::vector<float> DctMatrix(int n) {
  std::vector<float> c(size_t(n) * size_t(n));
  for (int k = 0; k < n; ++k) {
    // The smaller factor for row 0 gives every row unit length, so the transpose is the inverse.
    // For n = 2 the rows are (0.707, 0.707) and (0.707, -0.707).
    const double a = k == 0 ? std::sqrt(1.0 / n) : std::sqrt(2.0 / n);
    for (int i = 0; i < n; ++i) c[size_t(k * n + i)] = float(a * std::cos(CV_PI * (2 * i + 1) * k / (2.0 * n)));
  }
  return c;
}

// Sums the power series of the modified Bessel function, getting each term from the one before:
// for x = 2 the terms are 1, 1, 0.25, 0.028 and so on, about 2.28 in all.
double BesselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 50; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

std::vector<float> KaiserWindow(int n) {
  std::vector<float> w1(size_t(n), 1.f);
  // A single sample keeps weight 1, since the formula below would divide by n - 1 = 0.
  if (n > 1) {
    for (int i = 0; i < n; ++i) {
      // t runs from -1 to 1. At the ends the weight is 1 / 2.28, about 0.44, so it never reaches
      // zero; the max keeps rounding from giving the root a negative argument.
      const double t = 2.0 * i / (n - 1) - 1.0;
      w1[size_t(i)] = float(BesselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1.0 - t * t))) / BesselI0(kKaiserBeta));
    }
  }
  std::vector<float> w(size_t(n) * size_t(n));
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) w[size_t(y * n + x)] = w1[size_t(y)] * w1[size_t(x)];
  }
  return w;
}

// Reference positions along one axis: every `step`, plus the last possible one so the
// whole side is covered.
std::vector<int> ReferencePositions(int side, int block, int step) {
  std::vector<int> p;
  for (int v = 0; v <= side - block; v += step) p.push_back(v);
  // The block must not be larger than the side. For side 21, block 8 and step 3 the loop ends at
  // 12 and 13 is added; for side 20 it already ends at 12, the last position.
  if (p.empty() || p.back() != side - block) p.push_back(side - block);
  return p;
}

int FloorPowerOfTwo(int v) {
  int p = 1;
  while (p * 2 <= v) p *= 2;
  return p;
}

// In-place orthonormal Haar transform of `count` (a power of two) vectors of `len`.
void Haar(float* g, int count, int len, std::vector<float>& tmp) {
  tmp.resize(size_t(count) * size_t(len));
  const float s = float(1.0 / std::sqrt(2.0));
  // Each level puts sums in the first half and differences in the second, and the next level works
  // on the sums only. Four equal values of 10 become 14.14, 14.14, 0, 0 and then 20, 0, 0, 0. A
  // count of 1 passes through unchanged.
  for (int n = count; n > 1; n /= 2) {
    for (int i = 0; i < n / 2; ++i) {
      const float* a = g + size_t(2 * i) * size_t(len);
      const float* b = a + len;
      float* lo = tmp.data() + size_t(i) * size_t(len);
      float* hi = tmp.data() + size_t(n / 2 + i) * size_t(len);
      for (int k = 0; k < len; ++k) {
        lo[k] = (a[k] + b[k]) * s;
        hi[k] = (a[k] - b[k]) * s;
      }
    }
    // The level is written through tmp because its results would overwrite inputs still to be
    // read.
    std::copy(tmp.begin(), tmp.begin() + ptrdiff_t(n) * len, g);
  }
}

void InverseHaar(float* g, int count, int len, std::vector<float>& tmp) {
  tmp.resize(size_t(count) * size_t(len));
  const float s = float(1.0 / std::sqrt(2.0));
  // Undoes the levels in reverse order, from the smallest up; each needs the sums that the
  // previous level restored.
  for (int n = 2; n <= count; n *= 2) {
    for (int i = 0; i < n / 2; ++i) {
      const float* lo = g + size_t(i) * size_t(len);
      const float* hi = g + size_t(n / 2 + i) * size_t(len);
      float* a = tmp.data() + size_t(2 * i) * size_t(len);
      float* b = a + len;
      for (int k = 0; k < len; ++k) {
        a[k] = (lo[k] + hi[k]) * s;
        b[k] = (lo[k] - hi[k]) * s;
      }
    }
    std::copy(tmp.begin(), tmp.begin() + ptrdiff_t(n) * len, g);
  }
}

// 2-D orthonormal DCT of an N x N block (rows `stride` floats apart) into `out`;
// `c` is the DCT matrix and `ct` its transpose. Every inner loop runs along a row of
// the result, so it vectorises without reordering any sum.
template <int N>
void BlockDct(const float* block, size_t stride, const float* c, const float* ct, float* out) {
  // The 2-D transform is done as two matrix products, rows first and then columns, which takes
  // about 2N multiplications per pixel instead of N * N.
  float tmp[N * N];
  for (int i = 0; i < N; ++i) {  // tmp = X C^T
    float acc[N] = {};
    for (int j = 0; j < N; ++j) {
      const float x = block[size_t(i) * stride + size_t(j)];
      for (int k = 0; k < N; ++k) acc[k] += x * ct[j * N + k];
    }
    for (int k = 0; k < N; ++k) tmp[i * N + k] = acc[k];
  }
  for (int k = 0; k < N; ++k) {  // out = C tmp
    float acc[N] = {};
    for (int i = 0; i < N; ++i) {
      const float w = c[k * N + i];
      for (int l = 0; l < N; ++l) acc[l] += w * tmp[i * N + l];
    }
    for (int l = 0; l < N; ++l) out[k * N + l] = acc[l];
  }
}

template <int N>
void BlockInverseDct(const float* in, const float* c, float* out) {
  float tmp[N * N];
  for (int i = 0; i < N; ++i) {  // tmp = C^T in
    float acc[N] = {};
    for (int k = 0; k < N; ++k) {
      const float w = c[k * N + i];
      for (int l = 0; l < N; ++l) acc[l] += w * in[k * N + l];
    }
    for (int l = 0; l < N; ++l) tmp[i * N + l] = acc[l];
  }
  for (int i = 0; i < N; ++i) {  // out = tmp C
    float acc[N] = {};
    for (int l = 0; l < N; ++l) {
      const float t = tmp[i * N + l];
      for (int j = 0; j < N; ++j) acc[j] += t * c[l * N + j];
    }
    for (int j = 0; j < N; ++j) out[i * N + j] = acc[j];
  }
}

// Pointers to the fixed-size versions, picked once per picture, so that the inner loops have
// constant bounds.
struct DctForms {
  void (*forward)(const float*, size_t, const float*, const float*, float*);
  void (*inverse)(const float*, const float*, float*);
};

// n must be a power of two up to 32: the chosen N has to equal the side of the matrices passed
// along.
DctForms DctFormsOf(int n) {
  switch (n) {
    case 1: return {BlockDct<1>, BlockInverseDct<1>};
    case 2: return {BlockDct<2>, BlockInverseDct<2>};
    case 4: return {BlockDct<4>, BlockInverseDct<4>};
    case 8: return {BlockDct<8>, BlockInverseDct<8>};
    case 16: return {BlockDct<16>, BlockInverseDct<16>};
    default: return {BlockDct<32>, BlockInverseDct<32>};
  }
}

class Bm3d {
 public:
  // The block side shrinks to fit small pictures: block 8 on a picture 6 rows high becomes 4.
  // reach_ still follows the requested sizes, so search 24 with block 8 gives 8 pixels each way.
  // The members are set in declaration order, and the matrices, the window and the forms need n_
  // first.
  Bm3d(const cv::Mat& noisy, const Bm3dSettings& s)
      : noisy8_(noisy), noisy_(FloatPlane(noisy)), sigma_(s.sigma), n_(std::min(s.block, FloorPowerOfTwo(std::min(noisy.cols, noisy.rows)))),
        reach_(std::max(0, (s.search - s.block) / 2)), dct_(DctMatrix(n_)), kaiser_(KaiserWindow(n_)),
        forms_(DctFormsOf(n_)) {
    dctT_.resize(dct_.size());
    for (int k = 0; k < n_; ++k) {
      for (int i = 0; i < n_; ++i) dctT_[size_t(i * n_ + k)] = dct_[size_t(k * n_ + i)];
    }
    // The step stays no larger than the block, so neighbouring reference blocks leave no gap
    // between them.
    const int step = n_ < 4 ? std::max(1, n_ / 2) : 3;
    ys_ = ReferencePositions(noisy.rows, n_, step);
    xs_ = ReferencePositions(noisy.cols, n_, step);
    // Distances are divided by 64 at any block size, so the limits must grow with the area: side
    // 16 has four times the pixels of side 8 and gets 10000 instead of 2500.
    const float scale = float(n_) / 8.f;
    thresholdBasic_ = 2500.f * scale * scale;
    thresholdFinal_ = 400.f * scale * scale;
  }

  cv::Mat Run() {
    // The empty matrix selects the hard-threshold step. The second call needs the finished first
    // estimate, both for matching and as the model of the clean signal.
    cv::Mat basic = Pass(noisy_, cv::Mat());
    return Pass(basic, basic);
  }

  static cv::Mat FloatPlane(const cv::Mat& m) {
    cv::Mat f;
    m.convertTo(f, CV_32F);
    return f;
  }

 private:
  struct Band {
    int top = 0;  // first image row of the accumulators
    cv::Mat sum;  // CV_32FC1
    cv::Mat weight;
  };

  // One step over the whole picture: with an empty `basic` the hard-threshold step
  // matching on the noisy picture, else the Wiener step matching on `guide`.
  cv::Mat Pass(const cv::Mat& guide, const cv::Mat& basic) {
    // Rounds up, so the last band may be shorter: 10 reference rows make 3 bands.
    const int bands = int((ys_.size() + kBandReferenceRows - 1) / kBandReferenceRows);
    std::vector<Band> out(static_cast<size_t>(bands));
    cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& r) {
      for (int b = r.start; b < r.end; ++b) RunBand(b, guide, basic, out[size_t(b)]);
    });
    cv::Mat sum = cv::Mat::zeros(noisy_.size(), CV_32FC1);
    cv::Mat weight = cv::Mat::zeros(noisy_.size(), CV_32FC1);
    // Neighbouring bands overlap, since matches lie up to reach_ away from their reference. Adding
    // them here one after another fixes the order of the float additions.
    for (const Band& band : out) {
      const cv::Rect rows(0, band.top, noisy_.cols, band.sum.rows);
      sum(rows) += band.sum;
      weight(rows) += band.weight;
    }
    cv::Mat estimate(noisy_.size(), CV_32FC1);
    for (int y = 0; y < noisy_.rows; ++y) {
      const float* s = sum.ptr<float>(y);
      const float* w = weight.ptr<float>(y);
      const uint8_t* fallback = noisy8_.ptr<uint8_t>(y);
      float* e = estimate.ptr<float>(y);
      // Dividing by the summed weights gives the weighted mean of all estimates for the pixel;
      // without any weight the noisy value is kept.
      for (int x = 0; x < noisy_.cols; ++x) e[x] = w[x] > 0.f ? s[x] / w[x] : float(fallback[x]);
    }
    return estimate;
  }

  // Blocks similar to the one at (y, x) in `guide`, closest first, at most kMaxGroup
  // and a power of two; the reference itself always leads.
  void Match(const cv::Mat& guide, int y, int x, float threshold, std::vector<Candidate>& found) const {
    found.clear();
    found.push_back({0.f, y, x});
    const int y0 = std::max(0, y - reach_);
    const int y1 = std::min(guide.rows - n_, y + reach_);
    const int x0 = std::max(0, x - reach_);
    const int x1 = std::min(guide.cols - n_, x + reach_);
    const float limit = threshold * 64.f;  // distances are squared sums / 64
    for (int cy = y0; cy <= y1; ++cy) {
      for (int cx = x0; cx <= x1; ++cx) {
        if (cy == y && cx == x) continue;
        float ssd = 0.f;
        // Stops after the row that takes the sum over the limit, as such a block is rejected
        // anyway.
        for (int i = 0; i < n_ && ssd <= limit; ++i) {
          const float* a = guide.ptr<float>(y + i) + x;
          const float* b = guide.ptr<float>(cy + i) + cx;
          float row = 0.f;
          for (int j = 0; j < n_; ++j) row += (a[j] - b[j]) * (a[j] - b[j]);
          ssd += row;
        }
        if (ssd <= limit) found.push_back({ssd / 64.f, cy, cx});
      }
    }
    // Sorting starts after the reference, so an identical block at distance 0 cannot displace it.
    // Breaking ties by position leaves no equal elements, which std::sort could place in any
    // order.
    std::sort(found.begin() + 1, found.end(), [](const Candidate& a, const Candidate& b) {
      if (a.distance != b.distance) return a.distance < b.distance;
      return a.y != b.y ? a.y < b.y : a.x < b.x;
    });
    // Cuts the list for the Haar transform: 13 blocks become 8, and 20 become 16. The reference
    // alone gives a group of one.
    found.resize(size_t(FloorPowerOfTwo(std::min<int>(int(found.size()), kMaxGroup))));
  }

  void RunBand(int b, const cv::Mat& guide, const cv::Mat& basic, Band& band) const {
    const size_t first = size_t(b) * kBandReferenceRows;
    const size_t last = std::min(ys_.size(), first + kBandReferenceRows);
    // The band's sums cover every row a match can touch. With reach 8, block 8 and reference rows
    // 12 to 21 they run from row 4 up to, but not including, row 37, if the picture is that high.
    band.top = std::max(0, ys_[first] - reach_);
    const int bottom = std::min(noisy_.rows, ys_[last - 1] + reach_ + n_);
    band.sum = cv::Mat::zeros(bottom - band.top, noisy_.cols, CV_32FC1);
    band.weight = cv::Mat::zeros(bottom - band.top, noisy_.cols, CV_32FC1);
    const bool wiener = !basic.empty();
    const int area = n_ * n_;
    const float sigma2 = sigma_ * sigma_;
    std::vector<Candidate> group;
    std::vector<float> noisyCoeffs(size_t(kMaxGroup) * size_t(area));
    std::vector<float> basicCoeffs(size_t(kMaxGroup) * size_t(area));
    std::vector<float> block(static_cast<size_t>(area));
    std::vector<float> haarTmp;
    for (size_t r = first; r < last; ++r) {
      for (int x : xs_) {
        const int y = ys_[r];
        Match(guide, y, x, wiener ? thresholdFinal_ : thresholdBasic_, group);
        const int count = int(group.size());
        for (int g = 0; g < count; ++g) {
          const Candidate& c = group[size_t(g)];
          // Both steps transform the noisy pixels, at the positions found in the guide.
          forms_.forward(noisy_.ptr<float>(c.y) + c.x, noisy_.step1(), dct_.data(), dctT_.data(),
                         &noisyCoeffs[size_t(g * area)]);
          if (wiener) {
            forms_.forward(basic.ptr<float>(c.y) + c.x, basic.step1(), dct_.data(), dctT_.data(),
                           &basicCoeffs[size_t(g * area)]);
          }
        }
        Haar(noisyCoeffs.data(), count, area, haarTmp);
        float weight = 0.f;
        if (wiener) {
          Haar(basicCoeffs.data(), count, area, haarTmp);
          float energy = 0.f;
          for (int i = 0; i < count * area; ++i) {
            const float e = basicCoeffs[size_t(i)] * basicCoeffs[size_t(i)];
            // Coefficients that are strong in the first estimate are nearly kept and weak ones
            // fade: with sigma 5, a value of 10 gives 100 / 125 = 0.8.
            const float shrink = e / (e + sigma2);
            noisyCoeffs[size_t(i)] *= shrink;
            energy += shrink * shrink;
          }
          // A group that was shrunk more holds less remaining noise and counts for more. The test
          // prevents a division by zero when every factor is 0.
          weight = energy > 0.f ? 1.f / (sigma2 * energy) : 1.f;
        } else {
          // The transforms are orthonormal, so the noise has the same sigma in each coefficient as
          // in a pixel, and one limit fits all: sigma 5 gives 13.5.
          const float threshold = kHardThreshold * sigma_;
          int kept = 1;  // the group's mean (first coefficient) is always kept
          for (int i = 1; i < count * area; ++i) {
            if (std::abs(noisyCoeffs[size_t(i)]) <= threshold) {
              noisyCoeffs[size_t(i)] = 0.f;
            } else {
              ++kept;
            }
          }
          // Fewer kept coefficients mean less noise and a larger weight: sigma 5 with 4 kept gives
          // 1 / 100. Since kept starts at 1, the divisor is not zero.
          weight = 1.f / (sigma2 * float(kept));
        }
        InverseHaar(noisyCoeffs.data(), count, area, haarTmp);
        for (int g = 0; g < count; ++g) {
          forms_.inverse(&noisyCoeffs[size_t(g * area)], dct_.data(), block.data());
          const Candidate& c = group[size_t(g)];
          for (int i = 0; i < n_; ++i) {
            // Every block of the group is put back at its own place, not only the reference, so a
            // pixel collects many estimates.
            float* s = band.sum.ptr<float>(c.y + i - band.top) + c.x;
            float* w = band.weight.ptr<float>(c.y + i - band.top) + c.x;
            for (int j = 0; j < n_; ++j) {
              // The window lowers the weight towards the block's edges, which softens visible
              // seams. The same factor must go into both sums for the later division to cancel it.
              const float k = weight * kaiser_[size_t(i * n_ + j)];
              s[j] += k * block[size_t(i * n_ + j)];
              w[j] += k;
            }
          }
        }
      }
    }
  }

  // A reference to the caller's picture, which must outlive this object; Pass takes its fallback
  // pixels from it.
  const cv::Mat& noisy8_;
  cv::Mat noisy_;  // CV_32FC1
  float sigma_;
  int n_;
  int reach_;
  std::vector<float> dct_;
  std::vector<float> dctT_;
  std::vector<float> kaiser_;
  DctForms forms_;
  std::vector<int> ys_;
  std::vector<int> xs_;
  float thresholdBasic_ = 0.f;
  float thresholdFinal_ = 0.f;
};

}  // namespace

cv::Mat Bm3dDenoise(const cv::Mat& grey, const Bm3dSettings& settings) {
  CV_Assert(grey.type() == CV_8UC1 && !grey.empty());
  // Sigma must be positive because the weights divide by its square. A failed check throws
  // cv::Exception.
  CV_Assert(settings.sigma > 0.f && settings.block >= 1 && settings.search > settings.block);
  const cv::Mat final = Bm3d(grey, settings).Run();
  cv::Mat out;
  // The conversion rounds and clamps to 0..255, as the filter can overshoot that range.
  final.convertTo(out, CV_8U);
  return out;
}

}  // namespace pixwork

int32_t pxop_bm3d(BITMAPINFOHEADER* dib, float strength, int block, int search) {
  pixwork::DibView view;
  if (pixwork::ViewOf(dib, pixwork::kFormsGrey, view) != pixwork::kDone) return pixwork::kInvalidArg;
  const bool blockKnown = block == 2 || block == 4 || block == 8 || block == 16 || block == 32;
  // The negated comparisons also reject NaN, for which every ordered comparison is false. The list
  // of block sizes ensures that DctFormsOf finds a matching form.
  if (!(strength > 0.f) || !(strength <= 20.f) || !blockKnown || search <= block || search > 128) {
    return pixwork::kInvalidArg;
  }
  return pixwork::OnCopy(view, [&](cv::Mat& copy) {
    // Strength is scaled to the noise sigma in grey levels: 1 gives 5, and the upper limit of 20
    // gives 100.
    copy = pixwork::Bm3dDenoise(copy, pixwork::Bm3dSettings{.sigma = 5.f * strength, .block = block, .search = search});
    return pixwork::kDone;
  });
}
