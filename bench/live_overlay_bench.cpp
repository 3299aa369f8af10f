// The live view of a simulated 3840 x 2160 camera through the real camera library in
// a 1600 x 900 view at its fitted zoom, painted with every overlay of the live view
// shown (the white-balance, black-balance, auto-exposure and autofocus areas with
// their labels, the region selection, the circle reticle, the cross lines and the
// autofocus zone mark) beside the same view without overlays, in the same run:
// paints per second of each, the overlays' own paint alone, and the frames per
// second the camera delivers.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "foundation/profile_store.h"
#include "icam_camera_calls.h"
#include "live_camera_bench.h"
#include "vgrab_additions.h"
#include "view/live_areas.h"
#include "view/live_geometry.h"
#include "view/reticles.h"
#include "view/scope_view.h"
#include "view/zoom.h"
#include "win/clock.h"
#include "qt_bench_main.h"

namespace {

using kestrix::CScopeView;

constexpr int kViewWidth = 1600, kViewHeight = 900;

// Arg 0: the picture alone; 1: the picture with every overlay shown; 2: the
// overlays of 1 alone, drawn over the last picture (their own share of a paint);
// 3: as 2 without the cross lines.
void LiveOverlays(benchmark::State& state) {
  const int mode = int(state.range(0));
  const bool overlays = mode != 0;
  bench_live::LiveCamera camera;
  if (!bench_live::StartLiveCamera(state, camera)) return;
  const HVgrab engine = camera.engine;
  const int32_t width = camera.width, height = camera.height;
  void* const object = camera.object;

  kestrix::ResetLiveGeometry();
  kestrix::LiveGeometry& g = kestrix::TheLiveGeometry();
  g.videoWidth = width;
  g.videoHeight = height;
  g.roiSupported = overlays;
  kestrix::FitInput fit;
  fit.pictureWidth = width;
  fit.pictureHeight = height;
  fit.availableWidth = kViewWidth;
  fit.availableHeight = kViewHeight;
  g.zoomView = kestrix::FitZoomPercent(fit, kestrix::kFitWindow);
  g.zoomPicture = 100;

  kestrix::IcamAreaCalls calls(object);
  MemoryProfileStore profile;
  profile.WriteProfileInt("imgMouse", "hv", 3);
  kestrix::ViewServices services;
  services.profile = &profile;
  services.tickCount = [] { return uint32_t(1000); };  // the zone mark stays on
  services.live.engine = [engine](const CScopeView*) { return engine; };
  services.liveAreas.camera = [&calls, engine](const CScopeView*) {
    return kestrix::LiveAreaCamera{.kind = 1, .modelFlags = 0x800000, .engine = engine, .camera = &calls};
  };
  services.liveAreas.afZoneGrid = [](const CScopeView*) { return std::pair<int, int>{8, 6}; };
  CScopeView view(nullptr, kestrix::kVideoKind, &services);
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.show();
  view.resize(kViewWidth, kViewHeight);
  view.SetLiveZoom(g.zoomPicture, g.zoomView, true);
  if (overlays) {
    kestrix::LoadLiveAreas(view);
    kestrix::LiveAreaSet& s = view.LiveAreas();
    // Apart from one another and from the pointer (the camera's own start with
    // the whole picture).
    s.rect[kestrix::kAreaWhiteBalance] = {400, 300, 1000, 700};
    s.rect[kestrix::kAreaBlackBalance] = {2800, 300, 3400, 700};
    s.rect[kestrix::kAreaAutoExposure] = {400, 1400, 1000, 1800};
    for (int kind : {kestrix::kAreaWhiteBalance, kestrix::kAreaBlackBalance, kestrix::kAreaAutoExposure,
                     kestrix::kAreaAutoFocus, kestrix::kAreaRoi}) {
      s.shown[kind] = true;
    }
    s.afZone = 20;
    s.afTime = 0;
    s.focusSum = 123456;
    s.luminance = 321;
    kestrix::OnReticleCommand(view, 31447);  // the circle, centred
    // The cross lines follow the pointer in Tool mode.
    view.SetMouseMode(CScopeView::kMouseModeTool);
    const QPointF at(kViewWidth * 3 / 4, kViewHeight * 7 / 8);
    QMouseEvent move(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(view.viewport(), &move);
    if (!view.Mouse().CrossLinesShown()) state.SkipWithError("the cross lines did not come up");
  }
  QImage target(view.viewport()->size(), QImage::Format_RGB32);

  int64_t frames = 0;
  view.viewport()->render(&target);
  for (auto _ : state) {
    if (mode >= 2) {
      QPainter painter(&target);
      kestrix::PaintViewOverlays(painter, view);
      if (mode == 2) view.Mouse().PaintCrossLines(painter);
    } else {
      view.viewport()->render(&target);
    }
    benchmark::DoNotOptimize(target.constBits());
    frames += vgrab_take_frames(engine);
  }
  state.counters["paints_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["camera_fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  state.counters["width"] = width;
  kestrix::IcamCameraCalls(object).ReleaseHandle();
  vgrab_free(engine);
  vgrab_fini();
  kestrix::ResetLiveGeometry();
}

BENCHMARK(LiveOverlays)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->MinTime(5.0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // A 3840 x 2160 colour camera, unless the caller plugs another.
  setenv("OSTREL_SIMULATE", "SIM-M15BA", 0);
  return RunOffscreenBenchmarks(argc, argv);
}
