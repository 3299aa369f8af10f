// Preview filters that stand directly on OpenCV calls: non-local means, bilateral,
// CLAHE, edge-preserving smoothing and detail enhancement.
#include "pixwork/dib_view.h"
#include "pixwork/domain_transform.h"
#include "pixwork/pixwork.h"

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>

#include <vector>

namespace {

using pixwork::DibView;
using pixwork::kDone;
using pixwork::kInvalidArg;

bool IsOddPositive(int v) { return v > 0 && v % 2 == 1; }

// Runs `call(in, out)`; through OpenCV's transparent API (UMat) when OpenCL is
// switched on.
template <typename Call>
void RunTransparent(const cv::Mat& in, cv::Mat& out, Call&& call) {
  if (pxop_use_opencl()) {
    cv::UMat device_in;
    cv::UMat device_out;
    in.copyTo(device_in);
    call(device_in, device_out);
    device_out.copyTo(out);
    return;
  }
  call(in, out);
}

// The same in place on `io`.
template <typename Call>
void RunTransparent(cv::Mat& io, Call&& call) {
  cv::Mat out;
  RunTransparent(io, out, call);
  io = out;
}

// Spatial sigma in pixels and range sigma in sample units of the two domain-transform
// dialogs, each at least 0.01 as OpenCV needs.
float SpatialSigma(int spatial) { return std::max(float(spatial), 0.01f); }
float RangeSigma(int range) { return std::max(float(range) / 100.f, 0.01f); }

// Writes `result` over `rows`, except that a pixel which was grey stays grey, at the
// mean of what came back: the 8-bit Lab round trip of a grey pixel with a changed L
// can come back a level off grey. One pass, in bands of rows.
void WriteBackKeepingNeutral(const cv::Mat& result, cv::Mat& rows) {
  cv::parallel_for_(cv::Range(0, rows.rows), [&](const cv::Range& band) {
    for (int y = band.start; y < band.end; ++y) {
      auto* picture = rows.ptr<cv::Vec3b>(y);
      const auto* out = result.ptr<cv::Vec3b>(y);
      for (int x = 0; x < rows.cols; ++x) {
        const cv::Vec3b was = picture[x];
        if (was[0] == was[1] && was[1] == was[2]) {
          const uint8_t mean = uint8_t((out[x][0] + out[x][1] + out[x][2] + 1) / 3);
          picture[x] = cv::Vec3b(mean, mean, mean);
        } else {
          picture[x] = out[x];
        }
      }
    }
  });
}

}  // namespace

int32_t pxop_nlm(BITMAPINFOHEADER* dib, float h, float hColor, int templateSize, int searchSize) {
  DibView view;
  if (pixwork::ViewOf(dib, pixwork::kFormsColourOrGrey, view) != kDone) return kInvalidArg;
  if (!(h > 0.f) || !(hColor > 0.f) || !IsOddPositive(templateSize) || !IsOddPositive(searchSize)) {
    return kInvalidArg;
  }
  return pixwork::OnCopy(view, [&](cv::Mat& copy) {
    RunTransparent(copy, [&](auto& in, auto& out) {
      if (in.channels() == 1) {
        cv::fastNlMeansDenoising(in, out, h, templateSize, searchSize);
      } else {
        cv::fastNlMeansDenoisingColored(in, out, h, hColor, templateSize, searchSize);
      }
    });
    return kDone;
  });
}

int32_t pxop_bilateral(BITMAPINFOHEADER* dib, int value, int space) {
  DibView view;
  if (pixwork::ViewOf(dib, pixwork::kFormsAll, view) != kDone) return kInvalidArg;
  if (value < 1 || value > 10 || space < 1 || space > 100) return kInvalidArg;
  return pixwork::OnSamples(view, [&](cv::Mat& samples, float maximum) {
    const double sigmaColour = 10.0 * value * (maximum / 255.0);
    const double sigmaSpace = space / 4.0;
    RunTransparent(samples, [&](auto& in, auto& out) { cv::bilateralFilter(in, out, 0, sigmaColour, sigmaSpace); });
    return kDone;
  });
}

int32_t pxop_clahe(BITMAPINFOHEADER* dib, int strength) {
  DibView view;
  if (pixwork::ViewOf(dib, pixwork::kFormsColourOrGrey, view) != kDone) return kInvalidArg;
  if (strength < 1 || strength > 200) return kInvalidArg;
  return pixwork::Guarded([&]() -> int32_t {
    const cv::Ptr<cv::CLAHE> clahe = cv::createCLAHE(strength / 5.0, cv::Size(8, 8));
    cv::Mat result;
    RunTransparent(view.rows, result, [&](auto& in, auto& out) {
      if (in.channels() == 1) {
        clahe->apply(in, out);
        return;
      }
      // Only L changes: taken out and put back alone rather than splitting all three.
      using Matrix = std::decay_t<decltype(out)>;
      Matrix lab;
      cv::cvtColor(in, lab, cv::COLOR_BGR2Lab);
      Matrix l;
      cv::extractChannel(lab, l, 0);
      Matrix equalised;
      clahe->apply(l, equalised);
      cv::insertChannel(equalised, lab, 0);
      cv::cvtColor(lab, out, cv::COLOR_Lab2BGR);
    });
    if (result.type() != view.rows.type() || result.size() != view.rows.size()) return kInvalidArg;
    // The picture changes only here, after everything that can fail.
    cv::Mat rows = view.rows;
    if (rows.channels() == 3) {
      WriteBackKeepingNeutral(result, rows);
    } else {
      result.copyTo(rows);
    }
    return kDone;
  });
}

int32_t pxop_edgepreservingsmooth(BITMAPINFOHEADER* dib, int flags, int spatial, int range) {
  DibView view;
  if (pixwork::ViewOf(dib, pixwork::kFormsColourOrDeep, view) != kDone) return kInvalidArg;
  if ((flags != cv::RECURS_FILTER && flags != cv::NORMCONV_FILTER) || spatial < 0 || spatial > 200 || range < 0 ||
      range > 100) {
    return kInvalidArg;
  }
  return pixwork::OnSamples(view, [&](cv::Mat& samples, float maximum) {
    if (samples.depth() == CV_8U) {
      cv::Mat out;
      cv::edgePreservingFilter(samples, out, flags, SpatialSigma(spatial), RangeSigma(range));
      samples = out;
      return kDone;
    }
    samples *= 1.0 / maximum;
    pixwork::DomainTransformFilter(samples, SpatialSigma(spatial), RangeSigma(range), flags);
    samples *= maximum;
    return kDone;
  });
}

int32_t pxop_detailenhance(BITMAPINFOHEADER* dib, int spatial, int range) {
  DibView view;
  if (pixwork::ViewOf(dib, pixwork::kFormsColourOrDeep, view) != kDone) return kInvalidArg;
  if (spatial < 0 || spatial > 200 || range < 0 || range > 100) return kInvalidArg;
  return pixwork::OnSamples(view, [&](cv::Mat& samples, float maximum) {
    if (samples.depth() == CV_8U) {
      cv::Mat out;
      cv::detailEnhance(samples, out, SpatialSigma(spatial), RangeSigma(range));
      samples = out;
      return kDone;
    }
    samples *= 1.0 / maximum;
    samples = pixwork::DomainDetailEnhance(samples, SpatialSigma(spatial), RangeSigma(range)) * maximum;
    return kDone;
  });
}
