// Demosaic of raw frames for the capture engine, into the same output form as the
// camera library's own demosaic (rows in input order, B G R, stride padded to 4), so
// the engine treats both roads alike.
#include <algorithm>
#include <cstring>
#include <vector>
#include <opencv2/core.hpp>
#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include "pixwork/dib_view.h"
#include "pixwork/pixwork.h"

namespace {

using pixwork::kInvalidArg;

constexpr uint32_t FourCc(char a, char b, char c, char d) {
  return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
         uint32_t(uint8_t(d)) << 24;
}

// The code's letters name the cells column by column ("GBRG": G over B, then R over
// G), OpenCV's constants name them row by row, so GBRG and GRBG trade places.
struct BayerCodes {
  uint32_t code;
  int bilinear;
  int vng;
  int edgeAware;
};
constexpr BayerCodes kBayerCodes[] = {
    {FourCc('G', 'B', 'R', 'G'), cv::COLOR_BayerGRBG2BGR, cv::COLOR_BayerGRBG2BGR_VNG,
     cv::COLOR_BayerGRBG2BGR_EA},
    {FourCc('R', 'G', 'G', 'B'), cv::COLOR_BayerRGGB2BGR, cv::COLOR_BayerRGGB2BGR_VNG,
     cv::COLOR_BayerRGGB2BGR_EA},
    {FourCc('B', 'G', 'G', 'R'), cv::COLOR_BayerBGGR2BGR, cv::COLOR_BayerBGGR2BGR_VNG,
     cv::COLOR_BayerBGGR2BGR_EA},
    {FourCc('G', 'R', 'B', 'G'), cv::COLOR_BayerGBRG2BGR, cv::COLOR_BayerGBRG2BGR_VNG,
     cv::COLOR_BayerGBRG2BGR_EA},
};
constexpr uint32_t kMonoCodes[] = {FourCc('M', 'O', 'N', 'O'), FourCc('Y', 'Y', 'Y', 'Y')};

// The OpenCV conversion for a code and mode; -1 for an unknown code or mode.
int ConversionOf(uint32_t code, int32_t mode, bool deep) {
  for (uint32_t mono : kMonoCodes) {
    if (code == mono) return mode >= 0 && mode <= 2 ? int(cv::COLOR_GRAY2BGR) : -1;
  }
  for (const BayerCodes& b : kBayerCodes) {
    if (b.code != code) continue;
    switch (mode) {
      case PIXWORK_DEMOSAIC_BILINEAR:
        return b.bilinear;
      case PIXWORK_DEMOSAIC_VNG:
        return deep ? b.bilinear : b.vng;  // OpenCV's VNG takes 8-bit samples only
      case PIXWORK_DEMOSAIC_EDGE_AWARE:
        return b.edgeAware;
      default:
        return -1;
    }
  }
  return -1;
}

// Bands of rows for the passes over a whole frame; OpenCV's own reductions and
// element-wise calls run on one thread, while its demosaic runs on all.
constexpr int kDemosaicBandRows = 64;
int DemosaicBands(const cv::Mat& m) { return (m.rows + kDemosaicBandRows - 1) / kDemosaicBandRows; }
cv::Mat DemosaicBand(const cv::Mat& m, int band) { return m.rowRange(band * kDemosaicBandRows, std::min(m.rows, (band + 1) * kDemosaicBandRows)); }

// The largest 16-bit sample of `samples`.
double HighestSample(const cv::Mat& samples) {
  std::vector<double> highest(size_t(DemosaicBands(samples)), 0.0);
  cv::parallel_for_(cv::Range(0, DemosaicBands(samples)), [&](const cv::Range& bands) {
    for (int b = bands.start; b < bands.end; ++b) cv::minMaxLoc(DemosaicBand(samples, b), nullptr, &highest[size_t(b)]);
  });
  return *std::max_element(highest.begin(), highest.end());
}

// Every sample of `samples` held to `max`, in place.
void ClampSamples(cv::Mat& samples, uint32_t max) {
  cv::parallel_for_(cv::Range(0, DemosaicBands(samples)), [&](const cv::Range& bands) {
    for (int b = bands.start; b < bands.end; ++b) {
      cv::Mat band = DemosaicBand(samples, b);
      cv::min(band, cv::Scalar::all(max), band);
    }
  });
}

}  // namespace

int32_t pixwork_demosaic(const void* source, void* destination, int32_t width, int32_t height,
                         int32_t bits, uint32_t code, int32_t reserved, int32_t mode) {
  if (source == nullptr || destination == nullptr || reserved != 0 || width < 2 || height < 2 ||
      width > pixwork::kMaxSide || height > pixwork::kMaxSide || bits < 8 || bits > 16) {
    return kInvalidArg;
  }
  const bool deep = bits > 8;
  const int conversion = ConversionOf(code, mode, deep);
  if (conversion < 0) return kInvalidArg;
  return pixwork::Guarded([&]() -> int32_t {
    const size_t sampleBytes = deep ? 2 : 1;
    const size_t inStride = size_t(width) * sampleBytes;
    const size_t outRow = size_t(width) * 3 * sampleBytes;
    const size_t outStride = (outRow + 3) / 4 * 4;
    const int depth = deep ? CV_16U : CV_8U;
    // 16-bit samples are read and written in place when aligned; an odd address is
    // served through an aligned copy rather than misaligned loads.
    const bool sourceAligned =
        !deep || reinterpret_cast<uintptr_t>(source) % alignof(uint16_t) == 0;
    const bool targetAligned =
        !deep || reinterpret_cast<uintptr_t>(destination) % alignof(uint16_t) == 0;
    cv::Mat in;
    if (sourceAligned) {
      in = cv::Mat(height, width, CV_MAKETYPE(depth, 1), const_cast<void*>(source), inStride);
    } else {
      in.create(height, width, CV_MAKETYPE(depth, 1));
      std::memcpy(in.data, source, inStride * size_t(height));
    }
    // OpenCV's edge-aware demosaic writes wrong pixels into rows with padding (it
    // assumes a continuous destination), so it gets a continuous matrix then.
    const bool edgeAwareOnPadding = mode == PIXWORK_DEMOSAIC_EDGE_AWARE && outStride != outRow;
    cv::Mat produced;
    if (targetAligned && !edgeAwareOnPadding)
      produced = cv::Mat(height, width, CV_MAKETYPE(depth, 3), destination, outStride);
    cv::cvtColor(in, produced, conversion);
    const bool inPlace = produced.data == destination;
    const uint32_t max = (1u << bits) - 1u;
    if (deep && max < 65535u) {
      // Bilinear samples and grey copies are averages of their inputs: within the range
      // whenever the inputs are, which one read of the frame tells. The edge-aware
      // colour differences can overshoot.
      const bool averaging =
          mode != PIXWORK_DEMOSAIC_EDGE_AWARE || conversion == cv::COLOR_GRAY2BGR;
      double highest = double(max) + 1;
      if (averaging) highest = HighestSample(in);
      if (highest > max) ClampSamples(produced, max);
    }
    auto* base = static_cast<uint8_t*>(destination);
    for (int y = 0; y < height; ++y) {
      uint8_t* row = base + size_t(y) * outStride;
      if (!inPlace) std::memcpy(row, produced.ptr(y), outRow);
      std::memset(row + outRow, 0, outStride - outRow);
    }
    return pixwork::kDone;
  });
}
