/*
 * Picks, from several 24-bit frames of one size, the frame whose luminance histogram has the
 * highest entropy, and returns its index or -1 for bad input. Frames are measured one after
 * another, while the rows within a frame are counted in parallel bands.
 */
#include "pixwork/dib_view.h"
#include "pixwork/pixwork.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

constexpr int kBandRows = 64;

// Shannon entropy in bits of the luminance histogram of one 24-bit frame. Bands of
// rows count into histograms of their own; counts add exactly, in any order.
double LuminanceEntropy(const uint8_t* frame, int width, int height, size_t stride) {
  // Rounded up, so 65 rows make two bands, the second with a single row.
  const int bands = (height + kBandRows - 1) / kBandRows;
  std::vector<std::array<uint32_t, 256>> counts(static_cast<size_t>(bands));
  cv::parallel_for_(cv::Range(0, bands), [&](const cv::Range& r) {
    for (int b = r.start; b < r.end; ++b) {
      std::array<uint32_t, 256>& h = counts[size_t(b)];
      h.fill(0);
      for (int y = b * kBandRows; y < std::min(height, (b + 1) * kBandRows); ++y) {
        const uint8_t* p = frame + size_t(y) * stride;
        // The weights add up to 1000, so white gives (255000 + 500) / 1000 = 255 and the index
        // stays inside the histogram.
        for (int x = 0; x < width; ++x, p += 3) ++h[size_t((299 * p[2] + 587 * p[1] + 114 * p[0] + 500) / 1000)];
      }
    }
  });
  std::array<uint64_t, 256> histogram{};
  for (const auto& h : counts) {
    for (size_t i = 0; i < 256; ++i) histogram[i] += h[i];
  }
  const double total = double(width) * double(height);
  double entropy = 0.0;
  for (const uint64_t count : histogram) {
    // log2(0) is minus infinity, and 0 times that would turn the sum into NaN.
    if (count == 0) continue;
    const double p = double(count) / total;
    entropy -= p * std::log2(p);
  }
  return entropy;
}

}  // namespace

int pxop_entropy(const uint8_t* const* frames, int count, int width, int height) {
  if (frames == nullptr || count < 1 || width < 1 || height < 1 || width > pixwork::kMaxSide ||
      height > pixwork::kMaxSide) {
    return -1;
  }
  const size_t stride = size_t(dib_layout::Stride(width, 24));
  int best = -1;
  double bestEntropy = -1.0;
  for (int i = 0; i < count; ++i) {
    if (frames[i] == nullptr) return -1;
  }
  for (int i = 0; i < count; ++i) {
    const double e = LuminanceEntropy(frames[i], width, height, stride);
    // Strictly greater, so the earliest of equal frames wins; starting from -1 lets a constant
    // frame with entropy 0 win too.
    if (e > bestEntropy) {
      bestEntropy = e;
      best = i;
    }
  }
  return best;
}
