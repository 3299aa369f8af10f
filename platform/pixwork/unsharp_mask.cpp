#include "pixwork/dib_view.h"
#include "pixwork/pixwork.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Sharpens `samples` (8-bit, 16-bit or float, any channel count): d = v - Gaussian(v); where
// |d| reaches the threshold the sample becomes clamp(v + gain x d) rounded, elsewhere it
// stays. Bands of rows run in parallel; each blurs its rows in float together with the
// kernel's reach of neighbours above and below, so every sample sees the same sums as a
// blur of the whole picture, without a float copy of the whole picture.
void SharpenSamples(cv::Mat& samples, double sigma, float threshold, float gain, float maximum) {
  constexpr int kBand = 128;
  const int radius = int(std::ceil(3.0 * sigma));
  const cv::Size kernel(2 * radius + 1, 2 * radius + 1);
  const int rows = samples.rows;
  const int n = samples.cols * samples.channels();
  const int depth = samples.depth();
  cv::Mat out(samples.size(), samples.type());
  cv::parallel_for_(cv::Range(0, (rows + kBand - 1) / kBand), [&](const cv::Range& bands) {
    cv::Mat source;
    cv::Mat blurred;
    for (int band = bands.start; band < bands.end; ++band) {
      const int y0 = band * kBand, y1 = std::min(rows, y0 + kBand);
      const int top = std::max(0, y0 - radius), bottom = std::min(rows, y1 + radius);
      samples.rowRange(top, bottom).convertTo(source, CV_32F);
      // Rows beyond the picture reflect as they would for the whole picture; rows
      // reflected at a band's inner edge only reach the neighbours, which are dropped.
      cv::GaussianBlur(source, blurred, kernel, sigma, sigma, cv::BORDER_REFLECT_101 | cv::BORDER_ISOLATED);
      for (int y = y0; y < y1; ++y) {
        const float* v = source.ptr<float>(y - top);
        const float* b = blurred.ptr<float>(y - top);
        for (int x = 0; x < n; ++x) {
          const float d = v[x] - b[x];
          const float r = std::abs(d) >= threshold ? std::clamp(std::floor(v[x] + gain * d + 0.5f), 0.f, maximum) : v[x];
          switch (depth) {
            case CV_8U: out.ptr<uint8_t>(y)[x] = uint8_t(r); break;
            case CV_16U: out.ptr<uint16_t>(y)[x] = uint16_t(r); break;
            default: out.ptr<float>(y)[x] = r; break;
          }
        }
      }
    }
  });
  samples = out;
}

}  // namespace

int32_t pxop_unsharp_mask(BITMAPINFOHEADER* dib, int radius, int threshold, int amount) {
  pixwork::DibView view;
  if (pixwork::ViewOf(dib, pixwork::kFormsAll, view) != pixwork::kDone) return pixwork::kInvalidArg;
  if (radius < 1 || radius > 5 || threshold < 1 || threshold > 255 || amount < 1 || amount > 255) {
    return pixwork::kInvalidArg;
  }
  // Deep samples are the 8-bit scale shifted left, so the threshold is shifted with
  // them: a picture widened from 8 bits sharpens the same samples.
  const float maximum = float(view.sampleMax);
  const float level = maximum > 255.f ? threshold * (maximum + 1.f) / 256.f : float(threshold);
  const float gain = float(amount) / 10.f;
  const auto sharpen = [&](cv::Mat& samples, float) {
    SharpenSamples(samples, radius, level, gain, maximum);
    return pixwork::kDone;
  };
  // Deep pictures are sharpened in their own 16-bit samples (every result is clamped
  // to the form's maximum), without the float copy the other filters take.
  if (view.rows.depth() == CV_16U) return pixwork::OnCopy(view, [&](cv::Mat& copy) { return sharpen(copy, maximum); });
  return pixwork::OnSamples(view, sharpen);
}
