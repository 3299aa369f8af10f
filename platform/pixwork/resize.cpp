#include "pixwork/pixwork.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int kRefused = -1;

int MatTypeOf(uint32_t bitCount) {
  if (bitCount == 24) return CV_8UC3;
  if (bitCount == 32) return CV_8UC4;
  if (dib_layout::IsDeepBitCount(bitCount)) return CV_16UC3;
  return -1;
}

// A view of the rows in stored order, without copying.
cv::Mat RowsOf(const BITMAPINFOHEADER* h, const dib_layout::Layout& l) {
  auto* base = reinterpret_cast<uint8_t*>(const_cast<BITMAPINFOHEADER*>(h)) + l.pixelOffset;
  return cv::Mat(h->biHeight, h->biWidth, MatTypeOf(h->biBitCount), base, size_t(l.stride));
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

}  // namespace

int pixwork_resizeV1(const BITMAPINFOHEADER* source, BITMAPINFOHEADER* target, int mode) {
  if (source == nullptr || target == nullptr || mode < PIXWORK_RESIZE_AUTO || mode > PIXWORK_RESIZE_LANCZOS) {
    return kRefused;
  }
  const dib_layout::Layout in = dib_layout::LayoutOf(*source);
  const dib_layout::Layout out = dib_layout::LayoutOf(*target);
  const uint32_t bitCount = source->biBitCount;
  if (!in.valid || !out.valid || MatTypeOf(bitCount) < 0 || target->biBitCount != bitCount) {
    return kRefused;
  }
  try {
    const cv::Mat src = RowsOf(source, in);
    cv::Mat dst = RowsOf(target, out);
    Resample(src, dst, mode);
    // A resize that had to reallocate would have written elsewhere; it never should.
    if (dst.data != reinterpret_cast<uint8_t*>(target) + out.pixelOffset) {
      return kRefused;
    }
    const uint32_t max = dib_layout::DeepSampleMax(bitCount);
    if (dib_layout::IsDeepBitCount(bitCount) && max < 65535u) {
      cv::min(dst, cv::Scalar::all(max), dst);  // bicubic and Lanczos overshoot
    }
    const size_t used = size_t(target->biWidth) * dst.elemSize();
    for (int y = 0; y < dst.rows; ++y) {
      std::memset(dst.ptr(y) + used, 0, size_t(out.stride) - used);
    }
  } catch (const cv::Exception&) {
    return kRefused;
  } catch (const std::bad_alloc&) {
    return kRefused;
  }
  return 0;
}
