// The picture commands of the image view on 3840 x 2160 pictures, each beside a peer
// in the same run: the original snapshot a 48-bit picture's first change takes beside
// one memcpy of the block; the dye's tint of a 32-bit frame beside OpenCV's multiply
// by a scalar; the profile samples of a 4000-point line on a 48-bit picture beside
// cv::LineIterator reading the same samples; and a live view of a simulated 3840 x
// 2160 camera with live dyeing on: paints per second beside the camera's frame rate.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <QImage>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "imaging/dib_fixtures.h"
#include "live_camera_bench.h"
#include "view/analysis_commands.h"
#include "view/command_frame.h"
#include "view/composite_dyeing.h"
#include "view/live_geometry.h"
#include "view/scope_view.h"
#include "view/undo_store.h"
#include "view/zoom.h"
#include "widget_bench_main.h"

namespace {

using kestrix::CScopeView;
using kestrix::Dib;

constexpr int kWidth = 3840, kHeight = 2160;
constexpr uint32_t kDye = 0x0040C0FF;  // 0x00BBGGRR

Dib Noisy(int bits) {
  Dib dib = kestrix::fixtures::Blank(kWidth, kHeight, bits);
  kestrix::fixtures::Noise(dib, 5);
  return dib;
}

// A fresh view's first change snapshots its picture into the opening step.
void Snapshot(benchmark::State& state) {
  kestrix::UndoStore store;
  kestrix::SetTheUndoStore(&store);
  kestrix::ViewServices services{.imageInterp = 0};
  const Dib picture = Noisy(48);
  for (auto _ : state) {
    state.PauseTiming();
    {
      CScopeView view(nullptr, kestrix::kImageKind, &services);
      view.AttachImage(picture.clone(), {}, 1, 1, QString(), false, 0);
      state.ResumeTiming();
      kestrix::EnsureOriginalSnapshot(view);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  kestrix::SetTheUndoStore(nullptr);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(picture.size()));
}

void SnapshotMemcpyPeer(benchmark::State& state) {
  const Dib picture = Noisy(48);
  for (auto _ : state) {
    void* copy = std::malloc(picture.size());
    std::memcpy(copy, picture.data(), picture.size());
    benchmark::DoNotOptimize(copy);
    std::free(copy);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(picture.size()));
}

void Tint32(benchmark::State& state) {
  Dib frame = Noisy(32);
  uint8_t* rows = kestrix::DibGetBits(frame);
  const size_t stride = kestrix::DibStride(frame);
  for (auto _ : state) {
    kestrix::TintRows(rows, kWidth, kHeight, stride, 4, kDye);
    benchmark::DoNotOptimize(rows);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

void TintOpenCvPeer(benchmark::State& state) {
  cv::setNumThreads(1);
  Dib frame = Noisy(32);
  cv::Mat m(kHeight, kWidth, CV_8UC4, kestrix::DibGetBits(frame), kestrix::DibStride(frame));
  const cv::Scalar scale((kDye >> 16 & 0xFF) / 255.0, (kDye >> 8 & 0xFF) / 255.0, (kDye & 0xFF) / 255.0, 1.0);
  for (auto _ : state) {
    cv::multiply(m, scale, m);
    benchmark::DoNotOptimize(m.data);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

// Two joined segments of 3000 and 1000 points (4000 in all) across the 48-bit picture.
const std::vector<kestrix::ViewPoint> kCorners{{0, 0}, {3000, 1000}, {2000, 2000}};

void ProfileSampling(benchmark::State& state) {
  const Dib picture = Noisy(48);
  std::vector<kestrix::ProfileSample> samples;
  samples.reserve(8192);
  for (auto _ : state) {
    samples.clear();
    const std::vector<kestrix::ViewPoint> points = kestrix::ProfilePoints(17, kCorners);
    benchmark::DoNotOptimize(kestrix::SamplePicture(picture, points, samples));
  }
  state.counters["samples"] = double(samples.size());
}

void LineIteratorPeer(benchmark::State& state) {
  const Dib picture = Noisy(48);
  // The stored rows bottom-up: the segments run through them with y turned over.
  const cv::Mat m(kHeight, kWidth, CV_16UC3, const_cast<uint8_t*>(kestrix::DibGetBits(picture)),
                  kestrix::DibStride(picture));
  std::vector<kestrix::ProfileSample> samples;
  samples.reserve(8192);
  for (auto _ : state) {
    samples.clear();
    for (size_t s = 1; s < kCorners.size(); ++s) {
      const kestrix::ViewPoint a = kCorners[s - 1], b = kCorners[s];
      cv::LineIterator it(m, cv::Point(a.x, kHeight - 1 - a.y), cv::Point(b.x, kHeight - 1 - b.y), 8);
      for (int i = 0; i < it.count - 1; ++i, ++it) {  // each segment's end point excluded
        const auto* p = reinterpret_cast<const uint16_t*>(*it);
        samples.push_back({p[2], p[1], p[0]});
      }
    }
    benchmark::DoNotOptimize(samples.data());
  }
  state.counters["samples"] = double(samples.size());
}

// The live view paints while the engine's thread dyes every frame.
void LiveDyeing(benchmark::State& state) {
  bench_live::LiveCamera camera;
  if (!bench_live::StartLiveCamera(state, camera)) return;
  const HVgrab engine = camera.engine;
  kestrix::ResetLiveGeometry();
  kestrix::LiveGeometry& g = kestrix::TheLiveGeometry();
  g.videoWidth = camera.width;
  g.videoHeight = camera.height;
  g.zoomView = 40;
  g.zoomPicture = 100;
  kestrix::ViewServices services;
  services.live.engine = [engine](const CScopeView*) { return engine; };
  CScopeView view(nullptr, kestrix::kVideoKind, &services);
  view.setAttribute(Qt::WA_DontShowOnScreen);
  view.show();
  view.resize(1600, 900);
  view.LiveDye().store(int32_t(kDye));
  vgrab_frame_pre(engine, 1, kestrix::LiveDyeHook, &view);
  QImage target(1600, 900, QImage::Format_RGB32);
  int64_t frames = 0;
  for (auto _ : state) {
    view.viewport()->render(&target);
    benchmark::DoNotOptimize(target.constBits());
    frames += vgrab_take_frames(engine);
  }
  vgrab_frame_pre(engine, 0, kestrix::LiveDyeHook, &view);
  state.counters["paints_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["camera_fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  vgrab_free(engine);
  vgrab_fini();
  kestrix::ResetLiveGeometry();
}

BENCHMARK(Snapshot)->Unit(benchmark::kMillisecond);
BENCHMARK(SnapshotMemcpyPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(Tint32)->Unit(benchmark::kMillisecond);
BENCHMARK(TintOpenCvPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(ProfileSampling)->Unit(benchmark::kMicrosecond);
BENCHMARK(LineIteratorPeer)->Unit(benchmark::kMicrosecond);
BENCHMARK(LiveDyeing)->MinTime(5.0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // A 3840 x 2160 colour camera for the live row, unless the caller plugs another.
  setenv("OSTREL_SIMULATE", "SIM-M15BA", 0);
  return RunWidgetBenchmarks(argc, argv);
}
