// Automatic multi-scale retinex on the intensity, with the colour of each pixel kept.
#include "pixwork/retinex.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "pixwork/dib_view.h"
#include "pixwork/pixwork.h"

namespace pixwork {

cv::Mat RetinexBlur(const cv::Mat& intensity, double sigma) {
  constexpr double kLargestDirectSigma = 16.0;
  int factor = 1;
  while (sigma / factor > kLargestDirectSigma) factor *= 2;
  cv::Mat blurred;
  if (factor == 1) {
    cv::GaussianBlur(intensity, blurred, cv::Size(), sigma, sigma, cv::BORDER_REFLECT);
    return blurred;
  }
  const cv::Size reducedSize(std::max(1, (intensity.cols + factor / 2) / factor),
                             std::max(1, (intensity.rows + factor / 2) / factor));
  cv::Mat reduced;
  cv::resize(intensity, reduced, reducedSize, 0, 0, cv::INTER_AREA);
  const double reducedSigma = sigma / factor;
  cv::GaussianBlur(reduced, reduced, cv::Size(), reducedSigma, reducedSigma, cv::BORDER_REFLECT);
  cv::resize(reduced, blurred, intensity.size(), 0, 0, cv::INTER_LINEAR);
  return blurred;
}

}  // namespace pixwork

namespace {

using pixwork::kDone;

constexpr double kRetinexSigmas[] = {15.0, 80.0, 250.0};
// Below this spread (in log units, under a tenth of a level of 255) the picture has no
// contrast to stretch: rounding in the blurs would otherwise be stretched into noise.
constexpr float kFlatSpread = 1e-3f;

struct StretchPoints {
  float low;
  float high;
};

// The 1 % and 99 % points: the values of rank floor(0.01 (N - 1)) and ceil(0.99 (N - 1)).
StretchPoints PercentPoints(const cv::Mat& values) {
  std::vector<float> v;
  v.reserve(values.total());
  for (int y = 0; y < values.rows; ++y) {
    const float* row = values.ptr<float>(y);
    v.insert(v.end(), row, row + values.cols);
  }
  const size_t last = v.size() - 1;
  const size_t lowRank = size_t(std::floor(0.01 * double(last)));
  const size_t highRank = size_t(std::ceil(0.99 * double(last)));
  std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(lowRank), v.end());
  const float low = v[lowRank];
  std::nth_element(v.begin() + std::ptrdiff_t(lowRank), v.begin() + std::ptrdiff_t(highRank),
                   v.end());
  return {low, v[highRank]};
}

// Multiplies each pixel by I' / I, lowered where the largest channel would pass the
// maximum, so the ratios of the channels (the hue) stay.
template <typename Sample>
void ScaleToIntensity(cv::Mat& samples, const cv::Mat& intensity, const cv::Mat& stretched,
                      float maximum) {
  const int channels = samples.channels();
  for (int y = 0; y < samples.rows; ++y) {
    Sample* s = samples.ptr<Sample>(y);
    const float* in = intensity.ptr<float>(y);
    const float* out = stretched.ptr<float>(y);
    for (int x = 0; x < samples.cols; ++x) {
      Sample* p = s + x * channels;
      if (in[x] <= 0.f) {
        for (int c = 0; c < channels; ++c) p[c] = Sample(std::floor(out[x] + 0.5f));
        continue;
      }
      float largest = 0.f;
      for (int c = 0; c < channels; ++c) largest = std::max(largest, float(p[c]));
      const float factor = std::min(out[x] / in[x], maximum / largest);
      for (int c = 0; c < channels; ++c) {
        p[c] = Sample(std::min(std::floor(float(p[c]) * factor + 0.5f), maximum));
      }
    }
  }
}

// `samples`: 8-bit, or deep samples as floats.
int32_t Retinex(cv::Mat& samples, float maximum) {
  cv::Mat colour;
  samples.convertTo(colour, CV_32F);
  cv::Mat intensity;
  if (colour.channels() == 1) {
    intensity = colour;
  } else {
    cv::transform(colour, intensity, cv::Matx13f(1.f / 3, 1.f / 3, 1.f / 3));
  }
  cv::Mat logIntensity;
  cv::log(intensity + 1.f, logIntensity);
  cv::Mat response = cv::Mat::zeros(intensity.size(), CV_32F);
  for (double sigma : kRetinexSigmas) {
    cv::Mat logBlurred;
    cv::log(pixwork::RetinexBlur(intensity, sigma) + 1.f, logBlurred);
    response += logIntensity - logBlurred;
  }
  response *= 1.0 / std::size(kRetinexSigmas);
  const StretchPoints points = PercentPoints(response);
  if (!(points.high - points.low >= kFlatSpread)) return kDone;  // flat: nothing to stretch
  cv::Mat stretched;
  response.convertTo(stretched, CV_32F, maximum / (points.high - points.low),
                     -points.low * maximum / (points.high - points.low));
  stretched = cv::min(cv::max(stretched, 0.0), double(maximum));
  if (samples.depth() == CV_32F) {
    ScaleToIntensity<float>(samples, intensity, stretched, maximum);
  } else {
    ScaleToIntensity<uint8_t>(samples, intensity, stretched, maximum);
  }
  return kDone;
}

}  // namespace

int32_t pxop_amsr(BITMAPINFOHEADER* dib) {
  pixwork::DibView view;
  if (pixwork::ViewOf(dib, pixwork::kFormsAll, view) != kDone) return pixwork::kInvalidArg;
  return pixwork::OnSamples(
      view, [](cv::Mat& samples, float maximum) { return Retinex(samples, maximum); });
}
