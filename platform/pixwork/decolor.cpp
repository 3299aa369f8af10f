// Contrast-preserving decolorization of 24-bit pictures into a new 8-bit grey picture.
#include <opencv2/photo.hpp>

#include "pixwork/dib_view.h"
#include "pixwork/pixwork.h"

namespace {

using pixwork::kDone;

// Y = (299 R + 587 G + 114 B + 500) / 1000 in integers, of top-down BGR rows.
cv::Mat LuminanceGrey(const cv::Mat& bgr) {
  cv::Mat grey(bgr.size(), CV_8UC1);
  for (int y = 0; y < bgr.rows; ++y) {
    const auto* in = bgr.ptr<cv::Vec3b>(y);
    uint8_t* out = grey.ptr<uint8_t>(y);
    for (int x = 0; x < bgr.cols; ++x) {
      out[x] = uint8_t((299u * in[x][2] + 587u * in[x][1] + 114u * in[x][0] + 500u) / 1000u);
    }
  }
  return grey;
}

bool IsSingleLevel(const cv::Mat& grey) {
  double low = 0;
  double high = 0;
  cv::minMaxLoc(grey, &low, &high);
  return low == high;
}

}  // namespace

BITMAPINFOHEADER* pxop_decolor(const BITMAPINFOHEADER* dib, int32_t* code) {
  if (code == nullptr) return nullptr;
  pixwork::DibView view;
  if (pixwork::ViewOf(dib, pixwork::kForm24, view) != kDone) {
    *code = pixwork::kInvalidArg;
    return nullptr;
  }
  BITMAPINFOHEADER* result = nullptr;
  *code = pixwork::Guarded([&]() -> int32_t {
    const cv::Mat picture = pixwork::RowsTopDown(view);
    cv::Mat grey;
    cv::Mat boost;
    cv::decolor(picture, grey, boost);
    // OpenCV's decolorization answers a single level (black) for smooth pictures
    // without texture; the luminance keeps their contrast instead.
    if (IsSingleLevel(grey)) {
      cv::Mat luminance = LuminanceGrey(picture);
      if (!IsSingleLevel(luminance)) grey = luminance;
    }
    const BITMAPINFOHEADER h = dib_layout::HeaderOf(dib);
    result =
        pixwork::NewDib(pixwork::StoredOrder(grey, false), 8, h.biXPelsPerMeter, h.biYPelsPerMeter);
    return result != nullptr ? kDone : pixwork::kOutOfMemory;
  });
  return *code == kDone ? result : nullptr;
}
