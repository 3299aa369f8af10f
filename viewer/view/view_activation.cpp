#include "view/view_activation.h"

#include "view/scaled_cache.h"

namespace kestrix {

namespace {

// Red, green and blue bins of a three-channel picture; `Sample` reads channel c
// (0 blue, 1 green, 2 red) of a row at column x.
template <typename Sample>
HistogramFeed ThreeChannels(const Dib& picture, int bits, size_t bins, Sample sample) {
  HistogramFeed feed{bits, true, std::vector<uint32_t>(3 * bins)};
  const size_t stride = DibStride(picture);
  const uint8_t* rows = DibGetBits(picture);
  for (size_t y = 0; y < picture.height(); ++y) {
    const uint8_t* row = rows + y * stride;
    for (size_t x = 0; x < picture.width(); ++x) {
      const size_t b = sample(row, x, 0), g = sample(row, x, 1), r = sample(row, x, 2);
      ++feed.bins[r];
      ++feed.bins[bins + g];
      ++feed.bins[2 * bins + b];
      if (r != g || g != b) feed.grey = false;
    }
  }
  return feed;
}

}  // namespace

HistogramFeed ComputeHistogramFeed(const Dib& picture) {
  if (picture.empty()) return {};
  if (IsGrayPaletteDib(picture)) {
    HistogramFeed feed{8, true, std::vector<uint32_t>(256)};
    const size_t stride = DibStride(picture);
    const uint8_t* rows = DibGetBits(picture);
    for (size_t y = 0; y < picture.height(); ++y) {
      for (size_t x = 0; x < picture.width(); ++x) ++feed.bins[rows[y * stride + x]];
    }
    return feed;
  }
  if (picture.bitCount() == 24) {
    return ThreeChannels(picture, 8, 256, [](const uint8_t* row, size_t x, int c) { return size_t(row[3 * x + c]); });
  }
  if (DibIsDeep(picture)) {
    const int bits = picture.bitCount() / 3;
    const size_t bins = size_t(1) << bits;
    // Samples beyond the form's range are counted in its top bin.
    return ThreeChannels(picture, bits, bins, [bins](const uint8_t* row, size_t x, int c) {
      const uint8_t* p = row + 6 * x + 2 * c;
      const size_t v = size_t(p[0]) | (size_t(p[1]) << 8);
      return v < bins ? v : bins - 1;
    });
  }
  return {};
}

}  // namespace kestrix
