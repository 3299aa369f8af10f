// The image view's paint of a 3840 x 2160 picture with three 16-bit samples in a
// 1600 x 900 view, at the fitted zoom and at 200 %: a repaint from the scaled copy
// and a zoom change (copy rebuilt, then painted), each beside QPainter::drawImage of
// the same pixels (prepared once as RGBX64) into the same rectangle, smoothly. And a
// live view of a simulated 3840 x 2160 camera through the real camera library at its
// fitted zoom: paints per second beside the frames per second the camera delivers.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include <QImage>
#include <QPainter>

#include "imaging/dib_fixtures.h"
#include "live_camera_bench.h"
#include "vgrab_additions.h"
#include "view/live_geometry.h"
#include "view/scope_view.h"
#include "view/zoom.h"
#include "widget_bench_main.h"
#include "win/clock.h"

namespace {

using kestrix::CScopeView;
using kestrix::Dib;

constexpr int kWidth = 3840, kHeight = 2160;
constexpr int kViewWidth = 1600, kViewHeight = 900;

const Dib& Picture() {
  static const Dib picture = [] {
    Dib dib = kestrix::fixtures::Blank(kWidth, kHeight, 48);
    kestrix::fixtures::Noise(dib, 3);
    return dib;
  }();
  return picture;
}

// The same pixels as Qt's 16-bit form, rows turned the right way up.
const QImage& PeerImage() {
  static const QImage image = [] {
    QImage out(kWidth, kHeight, QImage::Format_RGBX64);
    const Dib& dib = Picture();
    for (int y = 0; y < kHeight; ++y) {
      auto* line = reinterpret_cast<QRgba64*>(out.scanLine(y));
      for (int x = 0; x < kWidth; ++x) {
        const int row = kHeight - 1 - y;
        line[x] = QRgba64::fromRgba64(kestrix::fixtures::Sample(dib, x, row, 2),
                                      kestrix::fixtures::Sample(dib, x, row, 1),
                                      kestrix::fixtures::Sample(dib, x, row, 0), 0xffff);
      }
    }
    return out;
  }();
  return image;
}

struct View {
  kestrix::ViewServices services{.imageInterp = 1};
  CScopeView view{nullptr, kestrix::kImageKind, &services};
  QImage target{kViewWidth, kViewHeight, QImage::Format_RGB32};
  explicit View(int zoomPercent) {
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    view.resize(kViewWidth, kViewHeight);
    view.SetPicture(Picture().clone());
    if (zoomPercent < 0) {
      view.FitZoom(kestrix::kFitWindow);
    } else {
      view.SetZoom(zoomPercent, 100);
    }
  }
  void Paint() { view.viewport()->render(&target); }
  QRect PictureRect() const {
    const kestrix::RECT r = view.GetImageRect();
    const QRect all(r.left, r.top, r.right - r.left, r.bottom - r.top);
    return all.intersected(QRect(0, 0, kViewWidth, kViewHeight)).isEmpty() ? QRect() : all;
  }
};

void Repaint(benchmark::State& state) {
  View v(int(state.range(0)));
  v.Paint();  // the scaled copy is made here
  for (auto _ : state) {
    v.Paint();
    benchmark::DoNotOptimize(v.target.constBits());
  }
}

void ZoomChange(benchmark::State& state) {
  const int percent = int(state.range(0));
  View v(percent);
  // Between the zoom and three quarters of it, as two zoom steps apart.
  const kestrix::ZoomRatio first = v.view.Zoom();
  const kestrix::ZoomRatio other{first.numerator * 3, first.denominator * 4};
  bool flip = false;
  for (auto _ : state) {
    const kestrix::ZoomRatio z = flip ? first : other;
    flip = !flip;
    v.view.SetZoom(z.numerator, z.denominator);
    v.Paint();
    benchmark::DoNotOptimize(v.target.constBits());
  }
}

// The peer draws the visible part into the rectangle the view draws into.
void DrawImagePeer(benchmark::State& state) {
  View v(int(state.range(0)));
  const QImage& image = PeerImage();
  const kestrix::RECT r = v.view.GetImageRect();
  const kestrix::ViewPoint s = v.view.ScrollPosition();
  const QRectF target(r.left - s.x, r.top - s.y, r.right - r.left, r.bottom - r.top);
  for (auto _ : state) {
    QPainter painter(&v.target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(target, image);
    painter.end();
    benchmark::DoNotOptimize(v.target.constBits());
  }
}

// Each iteration paints the newest frame; the camera's frames are counted beside.
void LiveCamera(benchmark::State& state) {
  bench_live::LiveCamera camera;
  if (!bench_live::StartLiveCamera(state, camera)) return;
  const HVgrab engine = camera.engine;
  const int32_t width = camera.width, height = camera.height;

  kestrix::ResetLiveGeometry();
  kestrix::LiveGeometry& g = kestrix::TheLiveGeometry();
  g.videoWidth = width;
  g.videoHeight = height;
  kestrix::FitInput fit;
  fit.pictureWidth = width;
  fit.pictureHeight = height;
  fit.availableWidth = kViewWidth;
  fit.availableHeight = kViewHeight;
  g.zoomView = kestrix::FitZoomPercent(fit, kestrix::kFitWindow);
  g.zoomPicture = 100;
  kestrix::ViewServices services;
  services.live.engine = [engine](const CScopeView*) { return engine; };
  CScopeView view(nullptr, kestrix::kVideoKind, &services);
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.show();
  view.resize(kViewWidth, kViewHeight);
  QImage target(kViewWidth, kViewHeight, QImage::Format_RGB32);

  int64_t frames = 0;
  for (auto _ : state) {
    view.viewport()->render(&target);
    benchmark::DoNotOptimize(target.constBits());
    frames += vgrab_take_frames(engine);
  }
  state.counters["paints_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["camera_fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  state.counters["width"] = width;
  vgrab_free(engine);
  vgrab_fini();
  kestrix::ResetLiveGeometry();
}

// -1: the fitted zoom; 200: 200 %.
BENCHMARK(Repaint)->Arg(-1)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ZoomChange)->Arg(-1)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DrawImagePeer)->Arg(-1)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();
// Long enough for the camera's rate to show.
BENCHMARK(LiveCamera)->MinTime(5.0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // A 3840 x 2160 colour camera for the live row, unless the caller plugs another.
  setenv("OSTREL_SIMULATE", "SIM-M15BA", 0);
  return RunWidgetBenchmarks(argc, argv);
}
