// The live benchmarks' view: a 1280 x 720 image view over an engine handle at the
// fitted zoom, painted offscreen as the live window paints it.
#pragma once

#include <QImage>

#include <cstdint>

#include "vgrab_additions.h"
#include "view/live_geometry.h"
#include "view/scope_view.h"
#include "view/zoom.h"

namespace bench_live {

class LiveView {
 public:
  static constexpr int kWidth = 1280, kHeight = 720;

  LiveView(HVgrab engine, int32_t videoWidth, int32_t videoHeight)
      : services_(Services(engine)), view_(nullptr, kestrix::kVideoKind, &services_),
        target_(kWidth, kHeight, QImage::Format_RGB32) {
    using namespace kestrix;
    ResetLiveGeometry();
    LiveGeometry& g = TheLiveGeometry();
    g.videoWidth = videoWidth;
    g.videoHeight = videoHeight;
    FitInput fit;
    fit.pictureWidth = videoWidth;
    fit.pictureHeight = videoHeight;
    fit.availableWidth = kWidth;
    fit.availableHeight = kHeight;
    g.zoomView = FitZoomPercent(fit, kFitWindow);
    g.zoomPicture = 100;
    view_.setAttribute(Qt::WA_DontShowOnScreen);
    view_.show();
    view_.resize(kWidth, kHeight);
  }
  ~LiveView() { kestrix::ResetLiveGeometry(); }

  // One paint of the newest frame.
  const QImage& Paint() {
    view_.viewport()->render(&target_);
    return target_;
  }

 private:
  static kestrix::ViewServices Services(HVgrab engine) {
    kestrix::ViewServices services;
    services.live.engine = [engine](const kestrix::CScopeView*) { return engine; };
    return services;
  }

  kestrix::ViewServices services_;
  kestrix::CScopeView view_;
  QImage target_;
};

}  // namespace bench_live
