// One-step corrections of the image view: adaptive Wiener filter, Laplacian
// sharpening and deinterlacing, on grey, 24-bit, 32-bit and deep pictures.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "pixwork/dib_view.h"
#include "pixwork/pixwork.h"

namespace {

using pixwork::DibView;
using pixwork::kDone;
using pixwork::kInvalidArg;

// The 5 x 5 window means of x and of x squared for the rows [y0, y1) of `samples`,
// computed on those rows and the two beyond each end: the same sums as filtering the
// whole picture, with memory for one band only.
template <typename Real>
void WindowMeans(const cv::Mat& samples, int y0, int y1, cv::Mat& mean, cv::Mat& meanSquare, int& offset) {
  const int depth = sizeof(Real) == 4 ? CV_32F : CV_64F;
  const int top = std::max(0, y0 - 2), bottom = std::min(samples.rows, y1 + 2);
  // A region of the picture: the filters take rows beyond it from the picture itself
  // and reflect only at the picture's own edges.
  const cv::Mat rows = samples.rowRange(top, bottom);
  cv::boxFilter(rows, mean, depth, cv::Size(5, 5), cv::Point(-1, -1), true, cv::BORDER_REFLECT_101);
  cv::sqrBoxFilter(rows, meanSquare, depth, cv::Size(5, 5), cv::Point(-1, -1), true, cv::BORDER_REFLECT_101);
  offset = y0 - top;
}

constexpr int kWienerBand = 64;
int WienerBands(const cv::Mat& m) { return (m.rows + kWienerBand - 1) / kWienerBand; }

// Adaptive Wiener filter: m + max(v - n, 0) / max(v, n) x (x - m) for every sample,
// rounded half up and clamped, with m and v the 5 x 5 window mean and variance and n
// the picture's noise, the mean local variance of each channel. Two passes over bands
// of rows in parallel; the noise is summed band by band and the bands added in order,
// so the result does not depend on the thread count.
template <typename Sample, typename Real>
void Wiener(cv::Mat& samples, float maximum) {
  const int channels = samples.channels();
  const int width = samples.cols * channels;
  const int bands = WienerBands(samples);
  std::vector<cv::Vec4d> sums(size_t(bands), cv::Vec4d::all(0));
  cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& range) {
    cv::Mat mean, meanSquare;
    for (int band = range.start; band < range.end; ++band) {
      const int y0 = band * kWienerBand, y1 = std::min(samples.rows, y0 + kWienerBand);
      int offset = 0;
      WindowMeans<Real>(samples, y0, y1, mean, meanSquare, offset);
      cv::Vec4d& sum = sums[size_t(band)];
      for (int y = 0; y < y1 - y0; ++y) {
        const Real* m = mean.ptr<Real>(y + offset);
        const Real* m2 = meanSquare.ptr<Real>(y + offset);
        for (int i = 0; i < width; ++i) sum[i % channels] += double(std::max(m2[i] - m[i] * m[i], Real(0)));
      }
    }
  });
  cv::Vec4d total = cv::Vec4d::all(0);
  for (const cv::Vec4d& s : sums) total += s;
  const double count = double(samples.total());
  Real noise[4] = {};
  for (int c = 0; c < channels; ++c) noise[c] = Real(total[c] / count);

  cv::Mat out(samples.size(), samples.type());
  const Real top = Real(maximum);
  cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& range) {
    cv::Mat mean, meanSquare;
    for (int band = range.start; band < range.end; ++band) {
      const int y0 = band * kWienerBand, y1 = std::min(samples.rows, y0 + kWienerBand);
      int offset = 0;
      WindowMeans<Real>(samples, y0, y1, mean, meanSquare, offset);
      for (int y = y0; y < y1; ++y) {
        const Sample* x = samples.ptr<Sample>(y);
        Sample* o = out.ptr<Sample>(y);
        const Real* m = mean.ptr<Real>(y - y0 + offset);
        const Real* m2 = meanSquare.ptr<Real>(y - y0 + offset);
        for (int i = 0; i < width; ++i) {
          const Real n = noise[i % channels];
          const Real v = std::max(m2[i] - m[i] * m[i], Real(0));
          const Real denominator = std::max(v, n);
          Real r = m[i];
          if (denominator > 0) r += std::max(v - n, Real(0)) / denominator * (Real(x[i]) - m[i]);
          o[i] = Sample(std::clamp(std::floor(r + Real(0.5)), Real(0), top));
        }
      }
    }
  });
  samples = out;
}

// Row `displayed` (0 at the top) of a picture stored bottom-up or top-down.
uint8_t* DisplayedRow(DibView& view, int displayed) {
  return view.rows.ptr(view.topDown ? displayed : view.height - 1 - displayed);
}

// (a + b + 1) / 2 of two rows into `out`, `bytes` bytes of `Sample`s; with
// `keepFourth` every fourth byte of `out` stays (32-bit pixels). SSE2's rounded
// averages compute exactly this; the plain loop finishes the row and serves alone where
// 16-bit rows lie at odd addresses (a header size that is not even).
template <typename Sample>
void AverageRows(const uint8_t* above, const uint8_t* below, uint8_t* out, size_t bytes,
                 bool keepFourth) {
  size_t i = 0;
#if defined(__SSE2__)
  const bool aligned = (reinterpret_cast<uintptr_t>(above) | reinterpret_cast<uintptr_t>(below) |
                        reinterpret_cast<uintptr_t>(out)) %
                           sizeof(Sample) ==
                       0;
  if (aligned) {
    const __m128i keep = _mm_set1_epi32(keepFourth ? int32_t(0xFF000000u) : 0);
    for (; i + 16 <= bytes; i += 16) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(above + i));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(below + i));
      const __m128i mean = sizeof(Sample) == 1 ? _mm_avg_epu8(a, b) : _mm_avg_epu16(a, b);
      const __m128i old = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
      const __m128i merged = _mm_or_si128(_mm_and_si128(keep, old), _mm_andnot_si128(keep, mean));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), merged);
    }
  }
#endif
  for (; i < bytes; i += sizeof(Sample)) {
    if (keepFourth && i % 4 == 3) continue;
    Sample a, b;
    std::memcpy(&a, above + i, sizeof a);
    std::memcpy(&b, below + i, sizeof b);
    const Sample mean = Sample((unsigned(a) + unsigned(b) + 1u) / 2u);
    std::memcpy(out + i, &mean, sizeof mean);
  }
}

}  // namespace

int32_t pxop_awf(BITMAPINFOHEADER* dib) {
  DibView view;
  if (pixwork::ViewOf(dib, pixwork::kFormsAll, view) != kDone) return kInvalidArg;
  return pixwork::OnSamples(view, [&](cv::Mat& samples, float maximum) -> int32_t {
    // Deep samples come as floats; their squares summed in single precision would lose
    // the variance of flat areas.
    if (samples.depth() == CV_32F) {
      Wiener<float, double>(samples, maximum);
    } else {
      Wiener<uint8_t, float>(samples, maximum);
    }
    return kDone;
  });
}

int32_t pxop_laplaciansharp(BITMAPINFOHEADER* dib) {
  DibView view;
  if (pixwork::ViewOf(dib, pixwork::kFormsAll, view) != kDone) return kInvalidArg;
  // The result goes to a matrix of its own and is written over the picture in one step
  // that cannot fail, so a failure leaves the picture as it was.
  return pixwork::Guarded([&]() -> int32_t {
    // x - (up + down + left + right - 4x). 8-bit results (-1020..1275) fit 16-bit
    // integers; 16-bit ones are exact in single precision. Converting back saturates
    // below 0 (and above 255 for 8 bits).
    const bool deep = view.rows.depth() == CV_16U;
    const cv::Matx33f kernel(0, -1, 0, -1, 5, -1, 0, -1, 0);
    cv::Mat sharpened;
    cv::filter2D(view.rows, sharpened, deep ? CV_32F : CV_16S, kernel, cv::Point(-1, -1), 0,
                 cv::BORDER_REFLECT_101);
    if (deep) cv::min(sharpened, double(view.sampleMax), sharpened);
    if (view.bitCount != 32) {
      sharpened.convertTo(view.rows, view.rows.depth());
      return kDone;
    }
    // The fourth byte of a 32-bit pixel is not a colour: only the three colours go back.
    cv::Mat colours;
    sharpened.convertTo(colours, CV_8U);
    const int toColours[] = {0, 0, 1, 1, 2, 2};
    cv::mixChannels(&colours, 1, &view.rows, 1, toColours, 3);
    return kDone;
  });
}

int32_t pxop_deinterlace(BITMAPINFOHEADER* dib) {
  DibView view;
  if (pixwork::ViewOf(dib, pixwork::kFormsAll, view) != kDone) return kInvalidArg;
  // Only odd rows are written and only even rows are read, and nothing can fail once
  // the header is checked, so the picture is changed in place.
  const bool keepFourth = view.bitCount == 32;
  const size_t rowBytes = size_t(view.width) * view.rows.elemSize();
  for (int y = 1; y < view.height; y += 2) {
    uint8_t* out = DisplayedRow(view, y);
    const uint8_t* above = DisplayedRow(view, y - 1);
    // A last odd row has no row below: it copies the row above (the mean of a row with
    // itself).
    const uint8_t* below = y + 1 < view.height ? DisplayedRow(view, y + 1) : above;
    if (view.rows.elemSize1() == 2) {
      AverageRows<uint16_t>(above, below, out, rowBytes, keepFourth);
    } else {
      AverageRows<uint8_t>(above, below, out, rowBytes, keepFourth);
    }
  }
  return kDone;
}
