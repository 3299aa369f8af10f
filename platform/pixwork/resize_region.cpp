// The strided resize behind both resize calls: a rectangle of a larger picture, given
// by its own header, stride and first pixel, resampled into a target with its own
// stride. pixwork_resizeV1 is this call on a whole picture.
#include <algorithm>
#include <cstring>
#include <new>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <vector>

#include "pixwork/dib_view.h"
#include "pixwork/pixwork.h"

namespace {

constexpr int kRefused = -1;

int MatTypeOf(uint32_t bitCount) {
  if (bitCount == 24) return CV_8UC3;
  if (bitCount == 32) return CV_8UC4;
  if (dib_layout::IsDeepBitCount(bitCount)) return CV_16UC3;
  return -1;
}

// A header the resize takes, read apart from where its rows lie.
struct RegionForm {
  bool valid = false;
  int width = 0;
  int height = 0;
  bool topDown = false;
  uint32_t bitCount = 0;
  uint64_t rowBytes = 0;   // width x bytes per pixel, without padding
  uint64_t dibStride = 0;  // the packed bitmap's padded stride
};

RegionForm RegionFormOf(const BITMAPINFOHEADER* h) {
  RegionForm f;
  // The headers describe rectangles with no colour table behind them: palette forms are
  // refused before FormOf would read one.
  constexpr uint32_t kTaken = pixwork::kForm24 | pixwork::kForm32 | pixwork::kFormDeep;
  if (h == nullptr || MatTypeOf(h->biBitCount) < 0 || (pixwork::FormOf(h) & kTaken) == 0) return f;
  f.width = h->biWidth;
  f.height = h->biHeight < 0 ? -h->biHeight : h->biHeight;
  f.topDown = h->biHeight < 0;
  f.bitCount = h->biBitCount;
  f.rowBytes = uint64_t(f.width) * (dib_layout::StoredBitsPerPixel(f.bitCount) / 8);
  f.dibStride = dib_layout::Stride(f.width, f.bitCount);
  f.valid = true;
  return f;
}

// Bytes spanned by `height` rows of `rowBytes` at `stride`; 0 when the stride is too
// small, too large to address or misaligned for 16-bit samples.
uint64_t SpanOf(const RegionForm& f, int64_t stride, const void* first) {
  if (stride < 0 || uint64_t(stride) < f.rowBytes || uint64_t(stride) > (uint64_t(1) << 40))
    return 0;
  // 16-bit samples are read in place; a packed bitmap never places them oddly.
  if (dib_layout::IsDeepBitCount(f.bitCount) &&
      (stride % 2 != 0 || reinterpret_cast<uintptr_t>(first) % alignof(uint16_t) != 0)) {
    return 0;
  }
  return uint64_t(stride) * uint64_t(f.height - 1) + f.rowBytes;
}

// Index of the source sample for each target sample, centre-aligned. The second half
// mirrors the first, so the choice does not depend on the row order; where the target
// centre lies exactly between two source samples (odd target from an even source),
// both are named and averaged.
struct NearestIndex {
  int first;
  int second;
};

std::vector<NearestIndex> NearestIndices(int source, int target) {
  std::vector<NearestIndex> out(static_cast<size_t>(target));
  for (int d = 0; d < target; ++d) {
    const int mirror = target - 1 - d;
    if (d < mirror) {
      const int s = int((int64_t(2 * d + 1) * source) / (int64_t(2) * target));
      out[size_t(d)] = {s, s};
    } else if (d > mirror) {
      const NearestIndex m = out[size_t(mirror)];
      out[size_t(d)] = {source - 1 - m.first, source - 1 - m.first};
    } else if (source % 2 == 1) {
      out[size_t(d)] = {source / 2, source / 2};
    } else {
      out[size_t(d)] = {source / 2 - 1, source / 2};
    }
  }
  return out;
}

template <typename Sample>
void ResizeNearest(const cv::Mat& src, cv::Mat& dst) {
  const int channels = src.channels();
  const auto rows = NearestIndices(src.rows, dst.rows);
  const auto cols = NearestIndices(src.cols, dst.cols);
  for (int y = 0; y < dst.rows; ++y) {
    const Sample* a = src.ptr<Sample>(rows[size_t(y)].first);
    const Sample* b = src.ptr<Sample>(rows[size_t(y)].second);
    Sample* out = dst.ptr<Sample>(y);
    for (int x = 0; x < dst.cols; ++x) {
      const NearestIndex c = cols[size_t(x)];
      for (int k = 0; k < channels; ++k) {
        const unsigned sum = unsigned(a[c.first * channels + k]) + a[c.second * channels + k] +
                             b[c.first * channels + k] + b[c.second * channels + k];
        out[x * channels + k] = Sample((sum + 2) / 4);
      }
    }
  }
}

// Area averaging where an axis shrinks, bilinear where it grows: OpenCV's area mode
// for a growing axis uses left-aligned weights, which would depend on the row order.
void ResizeArea(const cv::Mat& src, cv::Mat& dst) {
  const bool shrinkX = dst.cols <= src.cols;
  const bool shrinkY = dst.rows <= src.rows;
  if (shrinkX && shrinkY) {
    cv::resize(src, dst, dst.size(), 0, 0, cv::INTER_AREA);
  } else if (!shrinkX && !shrinkY) {
    cv::resize(src, dst, dst.size(), 0, 0, cv::INTER_LINEAR);
  } else {
    cv::Mat half;
    const cv::Size mid(shrinkX ? dst.cols : src.cols, shrinkY ? dst.rows : src.rows);
    cv::resize(src, half, mid, 0, 0, cv::INTER_AREA);
    cv::resize(half, dst, dst.size(), 0, 0, cv::INTER_LINEAR);
  }
}

void Resample(const cv::Mat& src, cv::Mat& dst, int mode) {
  const bool bothShrink = dst.cols <= src.cols && dst.rows <= src.rows;
  if (mode == PIXWORK_RESIZE_AUTO) {
    mode = bothShrink ? PIXWORK_RESIZE_AREA : PIXWORK_RESIZE_BICUBIC;
  }
  switch (mode) {
    case PIXWORK_RESIZE_NEAREST:
      if (src.depth() == CV_8U) {
        ResizeNearest<uint8_t>(src, dst);
      } else {
        ResizeNearest<uint16_t>(src, dst);
      }
      return;
    case PIXWORK_RESIZE_BILINEAR:
      cv::resize(src, dst, dst.size(), 0, 0, cv::INTER_LINEAR);
      return;
    case PIXWORK_RESIZE_BICUBIC:
      cv::resize(src, dst, dst.size(), 0, 0, cv::INTER_CUBIC);
      return;
    case PIXWORK_RESIZE_AREA:
      ResizeArea(src, dst);
      return;
    default:
      cv::resize(src, dst, dst.size(), 0, 0, cv::INTER_LANCZOS4);
      return;
  }
}

// OpenCV's fixed-point rounding is not symmetric under a vertical flip, so pictures are
// always resampled bottom-up (a top-down source through a flipped copy, a top-down
// target by reversing its rows afterwards): the result is then the same whichever way
// either side is stored.
void SwapRows(cv::Mat& dst, size_t used) {
  std::vector<uint8_t> tmp(used);
  for (int y = 0; y < dst.rows / 2; ++y) {
    uint8_t* a = dst.ptr(y);
    uint8_t* b = dst.ptr(dst.rows - 1 - y);
    std::memcpy(tmp.data(), a, used);
    std::memcpy(a, b, used);
    std::memcpy(b, tmp.data(), used);
  }
}

}  // namespace

int pixwork_resizeV2(const BITMAPINFOHEADER* source, int64_t sourceStride, const void* sourcePixels,
                     const BITMAPINFOHEADER* target, int64_t targetStride, void* targetPixels,
                     int mode) {
  if (sourcePixels == nullptr || targetPixels == nullptr || mode < PIXWORK_RESIZE_AUTO ||
      mode > PIXWORK_RESIZE_LANCZOS) {
    return kRefused;
  }
  const RegionForm in = RegionFormOf(source);
  const RegionForm out = RegionFormOf(target);
  if (!in.valid || !out.valid || in.bitCount != out.bitCount) return kRefused;
  const bool zeroPadding = targetStride == 0;
  const int64_t outStride = zeroPadding ? int64_t(out.dibStride) : targetStride;
  const uint64_t inSpan = SpanOf(in, sourceStride, sourcePixels);
  uint64_t outSpan = SpanOf(out, outStride, targetPixels);
  if (inSpan == 0 || outSpan == 0) return kRefused;
  if (zeroPadding) outSpan += uint64_t(outStride) - out.rowBytes;  // the last row's padding
  const uintptr_t inBegin = reinterpret_cast<uintptr_t>(sourcePixels);
  const uintptr_t outBegin = reinterpret_cast<uintptr_t>(targetPixels);
  if (inBegin < outBegin + outSpan && outBegin < inBegin + inSpan) return kRefused;
  try {
    const int type = MatTypeOf(in.bitCount);
    cv::Mat src(in.height, in.width, type, const_cast<void*>(sourcePixels), size_t(sourceStride));
    if (in.topDown) {
      cv::Mat bottomUp;
      cv::flip(src, bottomUp, 0);
      src = bottomUp;
    }
    cv::Mat dst(out.height, out.width, type, targetPixels, size_t(outStride));
    Resample(src, dst, mode);
    // A resize that had to reallocate would have written elsewhere; it never should.
    if (dst.data != targetPixels) return kRefused;
    const uint32_t max = dib_layout::DeepSampleMax(in.bitCount);
    if (dib_layout::IsDeepBitCount(in.bitCount) && max < 65535u) {
      cv::min(dst, cv::Scalar::all(max), dst);  // bicubic and Lanczos overshoot
    }
    if (out.topDown) SwapRows(dst, size_t(out.rowBytes));
    if (zeroPadding) {
      for (int y = 0; y < dst.rows; ++y) {
        std::memset(dst.ptr(y) + out.rowBytes, 0, size_t(outStride) - size_t(out.rowBytes));
      }
    }
  } catch (const std::bad_alloc&) {
    return pixwork::kOutOfMemory;
  } catch (...) {
    return kRefused;
  }
  return 0;
}
