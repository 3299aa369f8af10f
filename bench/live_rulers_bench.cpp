// The live window of a simulated 3840 x 2160 camera through the real camera library at
// its fitted zoom: the view and both rulers painted with calibrated live rulers, the
// automatic live grid and the engine's scale bar, text marker and watermark, beside
// the same window with plain pixel rulers and nothing over the picture, in the same
// run: paints per second of each and the frames per second the camera delivers.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>

#include "capture/live_calibration.h"
#include "foundation/profile_store.h"
#include "icam_camera_calls.h"
#include "units_table.h"
#include "vgrab/overlay_marker.h"
#include "vgrab/overlay_watermark.h"
#include "live_camera_bench.h"
#include "vgrab_additions.h"
#include "view/grid_modes.h"
#include "view/live_geometry.h"
#include "view/ruler_draw.h"
#include "view/scope_frame.h"
#include "view/scope_view.h"
#include "view/zoom.h"
#include "win/clock.h"
#include "qt_bench_main.h"

namespace {

using kestrix::CScopeView;

constexpr int kWindowWidth = 1600, kWindowHeight = 900;

// A 256 x 128 watermark of premultiplied half-transparent white.
std::vector<uint8_t> WatermarkRecord() {
  const int32_t w = 256, h = 128;
  std::vector<uint8_t> record(40 + size_t(w) * h * 4, 0x80);
  const int32_t header[3] = {40, w, h};
  std::memcpy(record.data(), header, sizeof header);
  const uint16_t planesAndBits[2] = {1, 32};
  std::memcpy(record.data() + 12, planesAndBits, sizeof planesAndBits);
  std::memset(record.data() + 16, 0, 24);
  return record;
}

// Arg 0: pixel rulers, no grid, no overlays; 1: calibrated rulers, the automatic grid,
// the scale bar with its text marker and the watermark.
void LiveRulers(benchmark::State& state) {
  const bool calibrated = state.range(0) != 0;
  bench_live::LiveCamera camera;
  if (!bench_live::StartLiveCamera(state, camera)) return;
  const HVgrab engine = camera.engine;
  const int32_t width = camera.width, height = camera.height;
  void* const object = camera.object;

  kestrix::ResetLiveGeometry();
  kestrix::LiveGeometry& g = kestrix::TheLiveGeometry();
  g.sensorWidth = g.videoWidth = width;
  g.sensorHeight = g.videoHeight = height;
  g.ratioNum = g.ratioDen = 1;
  g.pixelScale = calibrated ? 2e6 : 0;  // 2 pixels a micrometre
  kestrix::FitInput fit;
  fit.pictureWidth = width;
  fit.pictureHeight = height;
  fit.availableWidth = kWindowWidth;
  fit.availableHeight = kWindowHeight;
  g.zoomView = kestrix::FitZoomPercent(fit, kestrix::kFitWindow);
  g.zoomPicture = 100;
  kestrix::PublishLiveGeometry(g);

  kestrix::UnitSettings units;
  units.CurrentUnit = calibrated ? 4 : 0;  // micrometres or pixels
  units.table[4].abbreviation = QStringLiteral("um");
  kestrix::SetUnitSettingsSource([&units] { return &units; });
  const std::vector<uint8_t> water = WatermarkRecord();
  if (calibrated) {
    VgrabMarkerTxt text;
    text.show_scale = 1;
    text.show_magnification = 1;
    text.scale_colour = 0x00FFFF;
    text.date_type = 3;
    text.date_colour = 0x00FF00;
    vgrab_put_markertxt(engine, &text);
    kestrix::UpdateLiveScale(g, kestrix::Edition::kStandard, kestrix::CurrentLiveScaleUnit(), "10X",
                             kestrix::EngineScaleCalls(engine));
    const VgrabWatermark mark{nullptr, water.data()};
    vgrab_set_water(engine, &mark, width, height, g.pixelScale);
    vgrab_water_move(engine, 200, 150);
  }

  kestrix::IcamAreaCalls calls(object);
  MemoryProfileStore profile;
  kestrix::ViewServices services;
  services.profile = &profile;
  services.live.engine = [engine](const CScopeView*) { return engine; };
  kestrix::CScopeFrame frame(kestrix::kVideoKind, nullptr, &services);
  frame.setAttribute(Qt::WA_DontShowOnScreen);
  frame.show();
  frame.resize(kWindowWidth, kWindowHeight);
  CScopeView& view = *frame.View();
  view.SetLiveZoom(g.zoomPicture, g.zoomView, true);
  if (calibrated) view.SetGridMode(kestrix::kAutoGrid);
  QImage target(frame.size(), QImage::Format_RGB32);

  int64_t frames = 0;
  frame.render(&target);
  for (auto _ : state) {
    frame.render(&target);
    benchmark::DoNotOptimize(target.constBits());
    frames += vgrab_take_frames(engine);
  }
  state.counters["paints_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["camera_fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  kestrix::SetUnitSettingsSource({});
  kestrix::IcamCameraCalls(object).ReleaseHandle();
  vgrab_free(engine);
  vgrab_fini();
  kestrix::ResetLiveGeometry();
}

BENCHMARK(LiveRulers)->Arg(0)->Arg(1)->MinTime(5.0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // A 3840 x 2160 colour camera, unless the caller plugs another.
  setenv("OSTREL_SIMULATE", "SIM-M15BA", 0);
  return RunOffscreenBenchmarks(argc, argv);
}
