// The whole live road in one process: a simulated 3840 x 2160 colour camera
// (SIM-M157C, static pattern) through the camera library and the capture engine's
// events into a real video frame of a 1600 x 900 offscreen main window, opened by the
// device command as a user would. Over two seconds of real time each run reports:
//   * shown_fps: paints of the live view per second, beside camera_fps (frames the
//     engine received per second) and memcpy_floor_fps (frames per second that one
//     memcpy of each 24-bit frame allows, timed in the same run). Goal: shown = camera.
//   * cpu_per_frame_memcpys: the process's CPU time per received frame in units of
//     that memcpy. Goal: the preview path costs at most 3.
//   * frame_events_per_s: the engine's frame events delivered (they coalesce).
//   * latency_p50_ms, latency_p99_ms: from the engine's frame event to the end of the
//     paint that follows it. Goal: no frame waits more than two frame periods.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <vector>

#include "capture/live_frame.h"
#include "foundation/profile_store.h"
#include "shell/capture_engine_start.h"
#include "shell/frame_live_commands.h"
#include "shell/frame_open_handlers.h"
#include "shell/main_frame.h"
#include "shell/main_frame_open.h"
#include "shell/maintenance_dialogs.h"
#include "vgrab.h"

namespace kestrix {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kWidth = 3840, kHeight = 2160;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

double ProcessCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The main frame's sink, noting when each frame event leaves the engine.
class TimingSink final : public VgrabEventSink {
 public:
  explicit TimingSink(QObject* receiver) : inner_(receiver) {}
  void Post(uint32_t message, uint64_t wparam, int64_t lparam) override { inner_.Post(message, wparam, lparam); }
  void PostTo(uint64_t target, uint32_t message, uint64_t wparam, int64_t lparam) override {
    if (message == 2124) {
      std::lock_guard lock(mu_);
      posted_.push_back(Clock::now());
    }
    inner_.PostTo(target, message, wparam, lparam);
  }
  // The posts not yet followed by a paint.
  std::deque<Clock::time_point> Take() {
    std::lock_guard lock(mu_);
    std::deque<Clock::time_point> out;
    out.swap(posted_);
    return out;
  }

 private:
  EngineEventSink inner_;
  std::mutex mu_;
  std::deque<Clock::time_point> posted_;
};

// Counts the view's paints and the frame events the main frame hands on.
class RoadCounter final : public QObject {
 public:
  RoadCounter(QWidget* viewport, QObject* main, TimingSink& sink) : sink_(sink) {
    viewport->installEventFilter(this);
    main->installEventFilter(this);
    viewport_ = viewport;
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == viewport_ && event->type() == QEvent::Paint) {
      // The paint runs after this filter returns; the event posted now is taken
      // right after it, which is when the frame is on the screen.
      ++paints;
      QCoreApplication::postEvent(this, new QEvent(kPaintDone));
      return false;
    }
    if (watched != viewport_ && int(event->type()) == 2124) ++frameEvents;
    return false;
  }
  void customEvent(QEvent* event) override {
    if (event->type() != kPaintDone) return;
    const Clock::time_point now = Clock::now();
    for (const Clock::time_point t : sink_.Take()) latencies.push_back(Seconds(now - t) * 1000.0);
  }
  static constexpr QEvent::Type kPaintDone = QEvent::Type(QEvent::User + 977);
  int paints = 0;
  int frameEvents = 0;
  std::vector<double> latencies;

 private:
  TimingSink& sink_;
  QObject* viewport_ = nullptr;
};

double MemcpyFrameSeconds() {
  static const double seconds = [] {
    const size_t bytes = size_t(kWidth) * kHeight * 3;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    std::memcpy(to.data(), from.data(), bytes);  // pages in
    const int n = 20;
    const Clock::time_point t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
      from[size_t(i)] = uint8_t(i);
      std::memcpy(to.data(), from.data(), bytes);
      benchmark::DoNotOptimize(to.data());
    }
    return Seconds(Clock::now() - t0) / n;
  }();
  return seconds;
}

void BM_LiveRoad(benchmark::State& state) {
  MemoryProfileStore profile;
  CMainFrame main(Branding{}, QStringLiteral("en"), MainFrameOptions{});
  main.setAttribute(Qt::WA_DontShowOnScreen);
  main.resize(1600, 900);
  main.show();
  auto* commands = new FrameLiveCommands(&main, Edition::kStandard, profile);
  TimingSink sink(&main);
  VgrabInitRecord r{};
  std::copy(std::begin(kEngineMessages), std::end(kEngineMessages), r.messages);
  r.sink = &sink;
  r.camera_library = OSTREL_LIBRARY_FILE;
  vgrab_init(&r);
  FrameOpenServices services;
  services.devices = [] {
    std::vector<CaptureDeviceEntry> entries;
    VgrabDevice* list = vgrab_enum_device();
    for (VgrabDevice* d = list; d != nullptr && d->id != nullptr; ++d) {
      entries.push_back({QString::fromUtf8(d->id), QString::fromUtf8(d->displayname), d->kind, d->subkind, d->value});
    }
    vgrab_free_dsvi(list);
    return entries;
  };
  services.profile = &profile;
  services.inhibitors = [] { return static_cast<AwakeInhibitors*>(nullptr); };
  new FrameOpenHandlers(&main, std::move(services));

  main.Action(kFirstDeviceCmd)->trigger();
  const Clock::time_point until = Clock::now() + std::chrono::seconds(60);
  while (commands->CurrentCameraView() == nullptr && Clock::now() < until) QApplication::processEvents(QEventLoop::AllEvents, 10);
  LiveFrameOps* live = commands->CurrentCameraView();
  if (live == nullptr) {
    state.SkipWithError("the simulated camera did not start");
    vgrab_fini();
    return;
  }
  auto* frame = qobject_cast<CScopeFrame*>(live->Window());
  HVgrab engine = static_cast<LiveFrameSource*>(frame->LiveHolder())->Engine();
  RoadCounter counter(frame->View()->viewport(), &main, sink);
  // A second to settle (first frames, the fitted zoom).
  const Clock::time_point settle = Clock::now() + std::chrono::seconds(1);
  while (Clock::now() < settle) QApplication::processEvents(QEventLoop::AllEvents, 5);

  const auto framesReceived = [engine] {
    char frames[64] = {}, rate[64] = {};
    vgrab_get_property(engine, frames, rate);
    return std::strtoull(frames, nullptr, 10);
  };
  for (auto _ : state) {
    counter.paints = counter.frameEvents = 0;
    counter.latencies.clear();
    sink.Take();
    const unsigned long long received0 = framesReceived();
    const double cpu0 = ProcessCpuSeconds();
    const Clock::time_point t0 = Clock::now();
    while (Clock::now() - t0 < std::chrono::seconds(2)) QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double seconds = Seconds(Clock::now() - t0);
    const double received = double(framesReceived() - received0);
    std::vector<double> l = counter.latencies;
    std::sort(l.begin(), l.end());
    const auto at = [&l](double q) { return l.empty() ? 0.0 : l[std::min(l.size() - 1, size_t(q * double(l.size())))]; };
    state.counters["shown_fps"] = counter.paints / seconds;
    state.counters["camera_fps"] = received / seconds;
    state.counters["memcpy_floor_fps"] = 1.0 / MemcpyFrameSeconds();
    state.counters["cpu_per_frame_memcpys"] =
        received > 0 ? (ProcessCpuSeconds() - cpu0) / received / MemcpyFrameSeconds() : 0.0;
    state.counters["frame_events_per_s"] = counter.frameEvents / seconds;
    state.counters["latency_p50_ms"] = at(0.5);
    state.counters["latency_p99_ms"] = at(0.99);
    state.counters["frame_period_ms"] = received > 0 ? seconds * 1000.0 / received : 0.0;
  }
  main.TabGroups()->CloseAll();
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  vgrab_fini();
}
BENCHMARK(BM_LiveRoad)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kestrix

int main(int argc, char** argv) {
  // The library reads the simulated models once, when it is loaded.
  setenv("OSTREL_SIMULATE", "SIM-M157C:static", 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
