// Live stitching of 1920 x 1080 frames along a scripted path over a synthetic
// specimen, measured in the same run:
// - pixwork/stitch/place: a frame fed into a running stitcher until its progress
//   report (matching on the grey copy reduced to 480 x 270, the feathered write);
// - pixwork/stitch/place/back-to-back: the same frames, each fed from the report of
//   the one before on the worker's own thread, so that no thread waits to be woken:
//   the worker's throughput (with the mailbox copy, which a camera makes on its own
//   thread), without the two wake-ups per frame that a loaded machine stretches;
// - opencv/stitch/phaseCorrelate: cv::phaseCorrelate of the same reduced pair alone
//   (windowed by a Hanning window beforehand, CV_32F), the step the placement stands on.
// Goal: placing at most 1.5 x the phase correlation alone. Figures are reported, never
// asserted.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <vector>

#include "pixwork/live_stitch.h"
#include "pixwork/live_stitch_test_support.h"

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

BENCHMARK(PixworkPlace)->Name("pixwork/stitch/place")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(PixworkPlaceBackToBack)
    ->Name("pixwork/stitch/place/back-to-back")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(OpencvPhaseCorrelate)->Name("opencv/stitch/phaseCorrelate")->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
