// Live stitching, measured in the same run. The stitcher, on 1920 x 1080 frames along a
// scripted path over a synthetic specimen:
// - pixwork/stitch/place: a frame fed into a running stitcher until its progress
//   report (matching on the grey copy reduced to 480 x 270, the feathered write);
// - pixwork/stitch/place/back-to-back: the same frames, each fed from the report of
//   the one before on the worker's own thread, so that no thread waits to be woken:
//   the worker's throughput (with the mailbox copy, which a camera makes on its own
//   thread), without the two wake-ups per frame that a loaded machine stretches;
// - pixwork/stitch/reduce: the placement's first step alone, a frame's grey copy reduced
//   to 480 x 270 (the frames taken in turn, so they come from memory as a camera's do);
// - opencv/stitch/phaseCorrelate: cv::phaseCorrelate of the same reduced pair alone
//   (windowed by a Hanning window beforehand, CV_32F), the step the placement stands on.
// Goal: placing at most 1.5 x the phase correlation alone.
//
// The stitching window, a real CStitchView painted offscreen at 1600 x 900 over a
// 16000 x 12000 canvas, on a simulated 1920 x 1080 camera (SIM-M15B2, still pattern)
// through the real camera library and capture engine, whose newest frame it draws where
// a scripted stitcher reported it placed; the region is read out of a canvas of that
// size by pixwork's own read-out:
// - kestrix/stitch/window/paint/0: each frame shown follows a placed frame, so the
//   region (the visible canvas and half a frame around it, at screen scale) is read
//   again;
// - kestrix/stitch/window/paint/1: nothing new was placed, the region buffer is drawn
//   again under the live frame.
// Each report is shown by the paint its own updates ask for, delivered as the event loop
// delivers it (through the window's backing store). Each reports shown_fps (reports
// handled and painted, a second) beside camera_fps (the frames the engine received
// meanwhile, also the rate the stitcher keeps up with) and memcpy_floor_fps (one memcpy
// of the shown 1600 x 900 24-bit region a frame, timed in the same run);
// view_paints_per_shown (the viewport's paints a report causes: 1 when its updates
// coalesce), reads_per_shown and readout_ms (the stitcher's read-out of the view's
// region alone).
// Goal: the window keeps the camera's rate. Figures are reported, never asserted.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "capture/live_stitch.h"
#include "foundation/profile_store.h"
#include "live_camera_bench.h"
#include "pixwork/live_stitch.h"
#include "pixwork/live_stitch_test_support.h"
#include "qt_bench_main.h"
#include "shell/fit_zoom.h"
#include "view/live_geometry.h"
#include "view/undo_store.h"

namespace {

using pixwork_live_test::HookFrame;

const cv::Size kFrame(1920, 1080);
constexpr int kReduction = 4;

// Right and down, then diagonally back over the covered ground: the canvas grows
// during the first pass only, later passes place on covered ground.
const std::vector<cv::Point>& Path() {
  static const std::vector<cv::Point> path = pixwork_stitch_test::PathOf(
      {200, 200}, {{{240, 0}, 8}, {{0, 135}, 6}, {{-240, -135}, 6}, {{-240, 0}, 2}});
  return path;
}

const cv::Mat& BenchSpecimen() {
  static const cv::Mat specimen = pixwork_stitch_test::Specimen(cv::Size(4400, 2400), 21);
  return specimen;
}

const std::vector<HookFrame>& Frames() {
  static const std::vector<HookFrame> frames = [] {
    std::vector<HookFrame> f;
    for (const cv::Point& c : Path()) f.push_back(pixwork_stitch_test::CropAt(BenchSpecimen(), c, kFrame));
    return f;
  }();
  return frames;
}

// Path frame i of the ping-pong walk 0, 1, ..., n-1, n-2, ..., 1, 0, 1, ...
size_t PingPong(size_t i) {
  const size_t n = Path().size();
  const size_t period = 2 * (n - 1);
  const size_t r = i % period;
  return r < n ? r : period - r;
}

class Stitcher {
 public:
  Stitcher()
      : stitcher_(pixwork_stitch_new(true, kFrame.width, kFrame.height, 0, &Stitcher::OnProgress, &Stitcher::OnState,
                                     this)) {
    pixwork_stitch_start(stitcher_);
  }
  ~Stitcher() { pixwork_stitch_delete(stitcher_); }
  // Feeds and waits for the report; false when none came or the frame was not placed.
  bool Place(const HookFrame& frame) { return PlaceFrom(&frame, 1); }
  // Feeds frames[0], and from each report the next of `count`, then waits for the last
  // report; false when it did not come or a frame was not placed.
  bool PlaceFrom(const HookFrame* frames, int count) {
    std::unique_lock lock(mutex_);
    const int before = reports_;
    chain_ = frames;
    chainLeft_ = count - 1;
    allPlaced_ = true;
    StitchPushFrame(stitcher_, const_cast<uint8_t*>(frames[0].rows.data()), kFrame.width, kFrame.height, 8, 0);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return reports_ >= before + count; }) &&
           allPlaced_;
  }

 private:
  static void OnProgress(void* self, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                         int32_t, float, int32_t changed, int32_t) {
    auto* s = static_cast<Stitcher*>(self);
    std::lock_guard lock(s->mutex_);
    ++s->reports_;
    s->allPlaced_ = s->allPlaced_ && changed != 0;
    if (s->chainLeft_ > 0) {
      --s->chainLeft_;
      ++s->chain_;
      StitchPushFrame(s->stitcher_, const_cast<uint8_t*>(s->chain_->rows.data()), kFrame.width, kFrame.height, 8, 0);
    }
    s->changed_.notify_all();
  }

  static void OnState(void*, int32_t code) {
    if (code != PIXWORK_STITCH_RUNNING && code != PIXWORK_STITCH_GROWING) std::fprintf(stderr, "stitch state %d\n", code);
  }

  void* stitcher_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int reports_ = 0;
  bool allPlaced_ = true;
  const HookFrame* chain_ = nullptr;
  int chainLeft_ = 0;
};

void FramesPerSecond(benchmark::State& state) {
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void PixworkPlace(benchmark::State& state) {
  Stitcher stitcher;
  // One pass first, so the timed frames land on a canvas that no longer grows.
  for (size_t i = 0; i < Path().size(); ++i) stitcher.Place(Frames()[i]);
  size_t i = Path().size();
  for (auto _ : state) {
    if (!stitcher.Place(Frames()[PingPong(i++)])) {
      state.SkipWithError("a frame was not placed");
      break;
    }
  }
  FramesPerSecond(state);
}

void PixworkPlaceBackToBack(benchmark::State& state) {
  Stitcher stitcher;
  stitcher.PlaceFrom(Frames().data(), int(Frames().size()));
  // The walk back and forth, whole, as one chain.
  std::vector<HookFrame> walk;
  for (size_t i = 0; i < 2 * (Path().size() - 1); ++i) walk.push_back(Frames()[PingPong(Path().size() + i)]);
  for (auto _ : state) {
    if (!stitcher.PlaceFrom(walk.data(), int(walk.size()))) {
      state.SkipWithError("a frame was not placed");
      break;
    }
  }
  state.counters["frames/s"] =
      benchmark::Counter(double(state.iterations() * walk.size()), benchmark::Counter::kIsRate);
  state.counters["s/frame"] = benchmark::Counter(double(state.iterations() * walk.size()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

cv::Mat ReducedFloat(const cv::Mat& crop) {
  cv::Mat grey;
  cv::cvtColor(crop, grey, cv::COLOR_BGR2GRAY);
  cv::Mat reduced;
  cv::resize(grey, reduced, kFrame / kReduction, 0, 0, cv::INTER_AREA);
  reduced.convertTo(reduced, CV_32F);
  return reduced;
}

void OpencvPhaseCorrelate(benchmark::State& state) {
  // Windowed once here: phaseCorrelate would window DFT-sized inputs in place.
  cv::Mat window;
  cv::createHanningWindow(window, kFrame / kReduction, CV_32F);
  std::vector<cv::Mat> reduced;
  for (const cv::Point& c : Path()) reduced.push_back(ReducedFloat(BenchSpecimen()(cv::Rect(c, kFrame))).mul(window));
  size_t i = 1;
  for (auto _ : state) {
    const size_t a = PingPong(i - 1);
    const size_t b = PingPong(i++);
    double response = 0;
    benchmark::DoNotOptimize(cv::phaseCorrelate(reduced[a], reduced[b], cv::noArray(), &response));
  }
  FramesPerSecond(state);
}

void PixworkReduce(benchmark::State& state) {
  cv::Mat grey(kFrame / kReduction, CV_8U);
  size_t i = 0;
  for (auto _ : state) {
    const HookFrame& f = Frames()[i++ % Frames().size()];
    pixwork::live::ReduceToGrey(f.rows.data(), size_t(f.format.stride), kFrame.width, kFrame.height, kReduction,
                                grey.data, grey.step[0]);
    benchmark::DoNotOptimize(grey.data);
    benchmark::ClobberMemory();
  }
  FramesPerSecond(state);
}

constexpr int kCanvasWidth = 16000, kCanvasHeight = 12000;
constexpr int kWindowWidth = 1600, kWindowHeight = 900;

// The window's stitcher: it takes no frames (their placing is timed above) and reads the
// region out of `canvas`, a pixwork stitcher for 4000 x 3000 frames, whose first canvas
// is 16000 x 12000.
struct ScriptedStitcher {
  static inline void* canvas = nullptr;
  static void* Create(bool, int32_t, int32_t, int32_t, PixworkStitchProgress, PixworkStitchState, void*) {
    return canvas;
  }
  static void Start(void*) {}
  static void Feed(void*, void*, int32_t, int32_t, int32_t, int32_t) {}
  static BITMAPINFOHEADER* Stop(void*, bool, bool) { return nullptr; }
  static void Delete(void*) {}
  // pixwork's read-out, the rest scripted.
  static kestrix::StitchEngineCalls Calls() {
    return {.create = &Create, .setBudget = nullptr, .start = &Start, .feed = &Feed, .stop = &Stop, .destroy = &Delete};
  }
};

// The quickest of a few runs of `work`, in seconds.
template <class Work>
double FastestSeconds(int runs, Work&& work) {
  double fastest = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    work(i);
    fastest = std::min(fastest, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
  return fastest;
}

double MemcpySeconds(size_t bytes) {
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  std::memcpy(to.data(), from.data(), bytes);  // pages in
  return FastestSeconds(50, [&](int i) {
    from[size_t(i)] = uint8_t(i);
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
  });
}

// The events of one type an object receives: the viewport's paints.
class EventTally final : public QObject {
 public:
  EventTally(QObject* target, QEvent::Type type) : type_(type) { target->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    seen += event->type() == type_ ? 1 : 0;
    return false;
  }
  int seen = 0;

 private:
  const QEvent::Type type_;
};

// Arg 0: a placed frame before every paint; 1: the same report without new content.
void StitchWindowPaint(benchmark::State& state) {
  const bool placed = state.range(0) == 0;
  bench_live::LiveCamera camera;
  if (!bench_live::StartLiveCamera(state, camera)) return;
  ScriptedStitcher::canvas =
      pixwork_stitch_new(true, kCanvasWidth / 4, kCanvasHeight / 4, 0, nullptr, nullptr, nullptr);
  kestrix::ResetLiveGeometry();
  kestrix::LiveGeometry& g = kestrix::TheLiveGeometry();
  g.videoWidth = camera.width;
  g.videoHeight = camera.height;
  MemoryProfileStore profile;
  kestrix::UndoStore undo;
  kestrix::SetTheUndoStore(&undo);
  kestrix::ViewServices services;
  services.profile = &profile;
  // The program's fit (of two frames, when the window opens) into the window's area.
  services.fitZoom = [](int width, int height) {
    kestrix::FitArea area;
    area.client_width = kWindowWidth;
    area.client_height = kWindowHeight;
    const kestrix::FitRatio r = kestrix::CalcFitZoom(area, width, height, true);
    return kestrix::ZoomRatio{r.numerator, r.denominator};
  };
  if (ScriptedStitcher::canvas == nullptr) {
    state.SkipWithError("no memory for the canvas");
  } else {
    kestrix::StitchViewHooks hooks;
    hooks.calls = ScriptedStitcher::Calls();
    kestrix::CStitchView view(nullptr, kestrix::StitchLiveSource{camera.engine, true}, kestrix::StitchSettings{},
                              std::move(hooks), &services);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.resize(kWindowWidth, kWindowHeight);
    view.show();
    view.OnInitialUpdate();
    // The frame in the middle of the canvas, reported as the stitcher's worker does.
    const int32_t x = (kCanvasWidth - camera.width) / 2;
    const int32_t y = (kCanvasHeight - camera.height) / 2;
    const auto report = [&](bool changed) {
      kestrix::LiveStitchSession::OnProgress(&view.Session(), 0, 0, kCanvasWidth, kCanvasHeight, 0, 0, 1, x, y,
                                             PIXWORK_STITCH_MATCHED, 0.9f, changed ? 1 : 0, 0);
      QApplication::processEvents();
    };
    // The paint the report's own updates asked for, delivered now instead of when the
    // event loop next runs out of work: the one paint a report causes in the program.
    const auto show = [] { QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest); };
    report(true);
    show();
    const int reads = view.RegionReads();
    EventTally paints(view.viewport(), QEvent::Paint);
    int64_t frames = 0;
    vgrab_take_frames(camera.engine);
    for (auto _ : state) {
      report(placed);
      show();
      frames += vgrab_take_frames(camera.engine);
    }
    const double iterations = double(state.iterations());
    state.counters["shown_fps"] = benchmark::Counter(iterations, benchmark::Counter::kIsRate);
    state.counters["camera_fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
    state.counters["memcpy_floor_fps"] = 1.0 / MemcpySeconds(size_t(kWindowWidth) * kWindowHeight * 3);
    state.counters["reads_per_shown"] = iterations > 0 ? (view.RegionReads() - reads) / iterations : 0.0;
    state.counters["view_paints_per_shown"] = iterations > 0 ? paints.seen / iterations : 0.0;
    state.counters["zoom_percent"] = 100.0 * view.Zoom().numerator / view.Zoom().denominator;
    const QRect region = view.RegionRect();
    state.counters["region_canvas_mpx"] = region.width() * double(region.height()) / 1e6;
    // The read-out as the view asks for it: the region at the view's zoom.
    const int width = region.width() * view.Zoom().numerator / view.Zoom().denominator;
    const int height = region.height() * view.Zoom().numerator / view.Zoom().denominator;
    std::vector<uint8_t> rows(size_t(dib_layout::Stride(width, 24)) * size_t(height));
    state.counters["readout_ms"] = 1000.0 * FastestSeconds(5, [&](int) {
      pixwork_stitch_readdata(ScriptedStitcher::canvas, rows.data(), width, height, region.left(),
                              kCanvasHeight - region.bottom() - 1, region.width(), region.height());
    });
  }
  kestrix::SetTheUndoStore(nullptr);
  pixwork_stitch_delete(std::exchange(ScriptedStitcher::canvas, nullptr));
  vgrab_free(camera.engine);
  vgrab_fini();
  kestrix::ResetLiveGeometry();
}

BENCHMARK(PixworkPlace)->Name("pixwork/stitch/place")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PixworkPlaceBackToBack)
    ->Name("pixwork/stitch/place/back-to-back")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(PixworkReduce)->Name("pixwork/stitch/reduce")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(OpencvPhaseCorrelate)->Name("opencv/stitch/phaseCorrelate")->Unit(benchmark::kMillisecond)->UseRealTime();
// Long enough for the camera's rate to show.
BENCHMARK(StitchWindowPaint)
    ->Name("kestrix/stitch/window/paint")
    ->Arg(0)
    ->Arg(1)
    ->MinTime(5.0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // A 1920 x 1080 camera streaming a still pattern, unless the caller plugs another.
  setenv("OSTREL_SIMULATE", "SIM-M15B2:static", 0);
  return RunOffscreenBenchmarks(argc, argv);
}
