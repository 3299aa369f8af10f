// Local colour correction by non-linear masking: each sample goes through a gamma
// curve whose exponent follows a blurred, inverted luminance of its surroundings, so
// dark surroundings lift a region and bright ones lower it.
#include "pixwork/dib_view.h"
#include "pixwork/pixwork.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// Integer luminance, as the rest of the library computes it.
inline int LumaOf(int b, int g, int r) { return (299 * r + 587 * g + 114 * b + 500) / 1000; }

cv::Mat InvertedLuma(const cv::Mat& rows) {
  cv::Mat mask(rows.size(), CV_32FC1);
  const int ch = rows.channels();
  for (int y = 0; y < rows.rows; ++y) {
    const uint8_t* in = rows.ptr<uint8_t>(y);
    float* m = mask.ptr<float>(y);
    for (int x = 0; x < rows.cols; ++x) {
      const int luma = ch == 1 ? in[x] : LumaOf(in[3 * x], in[3 * x + 1], in[3 * x + 2]);
      m[x] = float(255 - luma);
    }
  }
  return mask;
}

}  // namespace

int32_t pxop_llc(BITMAPINFOHEADER* dib, int a) {
  pixwork::DibView view;
  if (pixwork::ViewOf(dib, pixwork::kFormsColourOrGrey, view) != pixwork::kDone) return pixwork::kInvalidArg;
  if (a < 1 || a > 100) return pixwork::kInvalidArg;
  return pixwork::OnCopy(view, [&](cv::Mat& copy) {
    const double sigma = std::max(double(std::max(copy.cols, copy.rows)) / 20.0, 1.0);
    const int radius = int(std::ceil(3.0 * sigma));
    cv::Mat mask = InvertedLuma(copy);
    cv::GaussianBlur(mask, mask, cv::Size(2 * radius + 1, 2 * radius + 1), sigma, sigma, cv::BORDER_REFLECT_101);
    const float strength = float(101 - a) / 50.f;
    const int ch = copy.channels();
    // (v / 255)^e = 2^(e log2(v / 255)): one power of two per sample instead of pow.
    std::array<float, 256> log2Level{};
    for (int v = 0; v < 256; ++v) log2Level[size_t(v)] = v == 0 ? -1e30f : std::log2(float(v) / 255.f);
    cv::parallel_for_(cv::Range(0, copy.rows), [&](const cv::Range& r) {
      for (int y = r.start; y < r.end; ++y) {
        uint8_t* v = copy.ptr<uint8_t>(y);
        const float* m = mask.ptr<float>(y);
        for (int x = 0; x < copy.cols; ++x) {
          const float e = std::exp2((128.f - m[x]) / 128.f * strength);
          for (int c = 0; c < ch; ++c) {
            const float out = 255.f * std::exp2(e * log2Level[v[x * ch + c]]);
            v[x * ch + c] = uint8_t(std::clamp(std::floor(out + 0.5f), 0.f, 255.f));
          }
        }
      }
    });
    return pixwork::kDone;
  });
}
