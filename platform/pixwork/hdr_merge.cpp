// Exposure fusion of differently exposed pictures of one scene (no exposure times are
// known, so no radiance map is built).
#include "pixwork/dib_view.h"
#include "pixwork/pixwork.h"

#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <vector>

namespace {

using pixwork::DibView;

bool SameForm(const DibView& a, const DibView& b) {
  return a.form == b.form && a.bitCount == b.bitCount && a.width == b.width && a.height == b.height;
}

// Fuses BGR pictures whose samples run 0..255 (8-bit, or float for deep forms) into a
// float picture of 0..1.
cv::Mat Fuse(const std::vector<cv::Mat>& pictures) {
  cv::Mat fused;
  cv::createMergeMertens(1.f, 1.f, 1.f)->process(pictures, fused);
  return fused;
}

BITMAPINFOHEADER* Merge(const std::vector<DibView>& views) {
  const DibView& first = views.front();
  const BITMAPINFOHEADER h = dib_layout::HeaderOf(first.header);
  std::vector<cv::Mat> pictures;
  if (first.form == pixwork::kFormDeep) {
    for (const DibView& v : views) {
      cv::Mat samples;
      pixwork::RowsTopDown(v).convertTo(samples, CV_32F, 255.0 / v.sampleMax);
      pictures.push_back(samples);
    }
    cv::Mat fused = Fuse(pictures);
    cv::Mat deep;
    fused.convertTo(deep, CV_16U, first.sampleMax);  // rounds and saturates at 0
    cv::min(deep, cv::Scalar::all(first.sampleMax), deep);
    return pixwork::NewDib(pixwork::StoredOrder(deep, false), uint16_t(first.bitCount), h.biXPelsPerMeter,
                           h.biYPelsPerMeter);
  }
  for (const DibView& v : views) pictures.push_back(pixwork::ToBgr8TopDown(v));
  cv::Mat bgr;
  Fuse(pictures).convertTo(bgr, CV_8U, 255.0);
  if (first.form == pixwork::kForm8Grey) {
    // Grey inputs fuse to equal channels.
    cv::Mat grey;
    cv::extractChannel(bgr, grey, 0);
    return pixwork::NewDib(pixwork::StoredOrder(grey, false), 8, h.biXPelsPerMeter, h.biYPelsPerMeter);
  }
  return pixwork::NewDib(pixwork::StoredOrder(bgr, false), 24, h.biXPelsPerMeter, h.biYPelsPerMeter);
}

}  // namespace

BITMAPINFOHEADER* pxop_hdr(const BITMAPINFOHEADER* const* dibs, int count) {
  if (dibs == nullptr || count < 2) return nullptr;
  std::vector<DibView> views(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (pixwork::ViewOf(dibs[i], pixwork::kFormAny, views[size_t(i)]) != pixwork::kDone) return nullptr;
    if (!SameForm(views[size_t(i)], views[0])) return nullptr;
  }
  try {
    return Merge(views);
  } catch (...) {
    return nullptr;
  }
}
