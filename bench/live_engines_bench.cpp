// The live engines per frame next to the OpenCV calls each step stands on, measured in
// the same run on the same 1280 x 960 frames. Goal for every pair: pixwork at most
// 1.2 x the peer's time. Figures are reported, never asserted.
//
// Live focus stacking: a frame pushed into a running engine until its result callback,
// next to the same steps as plain OpenCV calls on one thread (phase correlation on the
// same pyramid level, the translation, the focus measure and the fusion step of the
// mode). Frames run up and down a 12-frame focus series of a slightly moving camera, so
// each frame follows a neighbour in focus. After the timings the quality of a whole run
// is printed: PSNR against the known sharp picture, next to enfuse's (contrast weights,
// hard mask) on the same frames and to the best single frame's.
//
// Live frame stacking: a batch of 4 frames (the reference and three aligned frames,
// which fit the stacker's queue at once) added to a running stacker until its result,
// next to the same steps as plain OpenCV calls: planet, phaseCorrelate on the same
// pyramid level + warpAffine + accumulate; deep sky, GaussianBlur + threshold +
// connectedComponentsWithStats (the star finding), stars paired with their nearest
// reference star (OpenCV has no star matcher) + estimateAffinePartial2D with RANSAC +
// warpAffine + accumulate. Per frame: the batch's time / 4.
#include <benchmark/benchmark.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "pixwork/live/focus_series.h"
#include "pixwork/live/live_edf.h"
#include "pixwork/live/live_stack.h"
#include "pixwork/live/live_stack_test_support.h"
#include "pixwork/live/live_test_support.h"
#include "pixwork/pixwork.h"

namespace {

using pixwork_live_test::FocusSeries;
using pixwork_live_test::HookFrame;
using pixwork_live_test::HookFrameOf;

const cv::Size kSize(1280, 960);
constexpr int kFrames = 12;
constexpr int kInner = 64;  // the compared area leaves the filled-in borders out

const FocusSeries& Series() {
  static const FocusSeries series = pixwork_live_test::MakeFocusSeries(
      pixwork_live_test::FocusSeriesShape{.size = kSize, .frames = kFrames, .margin = 8, .blurPerPlane = 1.5},
      {{0, 0}, {2, -1}, {-3, 2}, {4, 1}, {-1, -4}, {1, 3}, {-4, -2}, {3, 4}, {-2, 1}, {4, -3}, {1, 2}, {-3, -1}});
  return series;
}

// Up and down the series: 0, 1, ..., 11, 10, ..., 1, 0, 1, ...
size_t PingPong(size_t i) {
  const size_t period = 2 * (kFrames - 1);
  const size_t r = i % period;
  return r < kFrames ? r : period - r;
}

const std::vector<HookFrame>& HookFrames() {
  static const std::vector<HookFrame> frames = [] {
    std::vector<HookFrame> f;
    for (const cv::Mat& m : Series().moving) f.push_back(HookFrameOf(m, 8));
    return f;
  }();
  return frames;
}

// A running engine and what its callbacks said.
class Engine {
 public:
  explicit Engine(int32_t mode) : engine_(pixwork_edf_new(mode, &Engine::OnResult, &Engine::OnError, this)) {
    pixwork_edf_start(engine_);
  }
  ~Engine() { pixwork_edf_delete(engine_); }
  // Pushes and waits for the result; false when none came (the frame was not fused).
  bool Fuse(const HookFrame& frame) {
    std::unique_lock lock(mutex_);
    const int before = fused_;
    EdfPushFrame(engine_, const_cast<uint8_t*>(frame.rows.data()), frame.format.width, frame.format.height, 8, 0);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return fused_ > before; });
  }
  cv::Mat Result(int pixelBytes) { return pixwork_live_test::ResultOf(engine_, kSize.width, kSize.height, pixelBytes); }

 private:
  static void OnResult(void* self, int32_t, int32_t, int32_t fused) {
    auto* e = static_cast<Engine*>(self);
    std::lock_guard lock(e->mutex_);
    e->fused_ = fused;
    e->changed_.notify_all();
  }
  static void OnError(void*, int32_t code) { std::fprintf(stderr, "live focus stacking: error %d\n", code); }

  void* engine_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int fused_ = 0;
};

void FramesPerSecond(benchmark::State& state) {
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void PixworkEdf(benchmark::State& state, int32_t mode) {
  Engine engine(mode);
  engine.Fuse(HookFrames()[0]);
  size_t i = 1;
  for (auto _ : state) {
    if (!engine.Fuse(HookFrames()[PingPong(i++)])) {
      state.SkipWithError("a frame was not fused");
      break;
    }
  }
  FramesPerSecond(state);
}

// The same steps as plain OpenCV calls.
struct PeerRun {
  cv::Mat window;
  cv::Mat previousTop;
  cv::Mat best;
  cv::Mat bestFocus;
  cv::Mat weights;
  cv::Mat sums;
};

cv::Mat TopLevel(const cv::Mat& grey) {
  cv::Mat half;
  cv::Mat quarter;
  cv::pyrDown(grey, half);
  cv::pyrDown(half, quarter);
  cv::Mat top;
  quarter.convertTo(top, CV_32F);
  return top;
}

cv::Mat Focus(const cv::Mat& grey) {
  cv::Mat laplacian;
  cv::Laplacian(grey, laplacian, CV_32F);
  cv::multiply(laplacian, laplacian, laplacian);
  cv::Mat focus;
  cv::GaussianBlur(laplacian, focus, cv::Size(0, 0), 2.0);
  return focus;
}

cv::Mat Reduced(const cv::Mat& grey) {
  cv::Mat small;
  cv::resize(grey, small, grey.size() / 4, 0, 0, cv::INTER_AREA);
  return small;
}

// phaseCorrelate against the previous frame, warpAffine by the translation; the
// aligned frame and its grey.
void PeerAlign(PeerRun& run, const cv::Mat& frame, cv::Mat& aligned, cv::Mat& grey) {
  cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
  cv::Mat top = TopLevel(grey);
  if (run.window.empty()) cv::createHanningWindow(run.window, top.size(), CV_32F);
  const cv::Point2d shift = run.previousTop.empty() ? cv::Point2d() : cv::phaseCorrelate(run.previousTop, top, run.window);
  run.previousTop = top;
  const cv::Matx23d move(1, 0, -std::round(shift.x * 4), 0, 1, -std::round(shift.y * 4));
  cv::warpAffine(frame, aligned, move, frame.size(), cv::INTER_NEAREST, cv::BORDER_REPLICATE);
  cv::cvtColor(aligned, grey, cv::COLOR_BGR2GRAY);
}

void PeerSelect(PeerRun& run, const cv::Mat& frame, bool reduced) {
  cv::Mat aligned;
  cv::Mat grey;
  PeerAlign(run, frame, aligned, grey);
  const cv::Mat focus = Focus(reduced ? Reduced(grey) : grey);
  if (run.best.empty()) {
    run.best = aligned.clone();
    run.bestFocus = focus;
    return;
  }
  cv::Mat take;
  cv::compare(focus, run.bestFocus, take, cv::CMP_GT);
  focus.copyTo(run.bestFocus, take);
  if (reduced) {
    cv::Mat full;
    cv::resize(take, full, frame.size(), 0, 0, cv::INTER_NEAREST);
    take = full;
  }
  aligned.copyTo(run.best, take);
}

void PeerWeighted(PeerRun& run, const cv::Mat& frame) {
  cv::Mat aligned;
  cv::Mat grey;
  PeerAlign(run, frame, aligned, grey);
  const cv::Mat focus = Focus(grey);
  if (run.weights.empty()) {
    run.weights = cv::Mat::zeros(frame.size(), CV_32F);
    run.sums = cv::Mat::zeros(frame.size(), CV_32FC3);
  }
  cv::Mat weight;
  cv::multiply(focus, focus, weight);
  cv::accumulate(weight, run.weights);
  cv::Mat colour;
  aligned.convertTo(colour, CV_32FC3);
  cv::Mat weight3;
  cv::merge(std::vector<cv::Mat>(3, weight), weight3);
  cv::accumulateProduct(colour, weight3, run.sums);
  cv::Mat weights3;
  cv::merge(std::vector<cv::Mat>(3, run.weights), weights3);
  cv::Mat mean;
  cv::divide(run.sums, weights3, mean);
  mean.convertTo(run.best, CV_8UC3);
}

void OpencvEdf(benchmark::State& state, int32_t mode) {
  PeerRun run;
  const std::vector<cv::Mat>& frames = Series().moving;
  const auto step = [&](const cv::Mat& f) {
    if (mode == 1) {
      PeerWeighted(run, f);
    } else {
      PeerSelect(run, f, mode == 2);
    }
  };
  step(frames[0]);
  size_t i = 1;
  for (auto _ : state) step(frames[PingPong(i++)]);
  FramesPerSecond(state);
}

void RegisterLiveFocus() {
  for (const int32_t mode : {0, 1, 2}) {
    const std::string m = std::to_string(mode);
    benchmark::RegisterBenchmark(("pixwork/edf/mode" + m).c_str(), [mode](benchmark::State& s) { PixworkEdf(s, mode); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("opencv/edf/mode" + m).c_str(), [mode](benchmark::State& s) { OpencvEdf(s, mode); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
}

// --- live frame stacking -------------------------------------------------------------

constexpr int kStackBatch = 4;

// One batch's frames, as pictures and as the frame path hands them over.
struct StackScene {
  std::vector<cv::Mat> frames;
  std::vector<HookFrame> hooks;
  std::vector<pixwork_frame> records;  // pointing into hooks
};

StackScene SceneOf(std::vector<cv::Mat> frames) {
  StackScene s;
  s.frames = std::move(frames);
  for (const cv::Mat& f : s.frames) s.hooks.push_back(HookFrameOf(f, 8));
  for (HookFrame& h : s.hooks) s.records.push_back(pixwork_live_test::RecordOf(h));
  return s;
}

const StackScene& PlanetScene() {
  static const StackScene scene = [] {
    const cv::Point2d centre(kSize.width / 2.0, kSize.height / 2.0);
    const cv::Point2d shifts[kStackBatch] = {{0, 0}, {3.4, -2.1}, {-5.2, 1.7}, {1.6, 4.4}};
    std::vector<cv::Mat> frames;
    for (int i = 0; i < kStackBatch; ++i) {
      frames.push_back(pixwork_live_test::Planet(kSize, centre + shifts[i], 220, 10, uint64_t(60 + i)));
    }
    return SceneOf(frames);
  }();
  return scene;
}

constexpr double kSkyLevel = 30;
constexpr double kSkyNoise = 3;

const StackScene& DeepSkyScene() {
  static const StackScene scene = [] {
    const std::vector<pixwork_live_test::FieldStar> field = pixwork_live_test::RandomStars(kSize, 200, 70);
    const cv::Point2d centre(kSize.width / 2.0, kSize.height / 2.0);
    const double turns[kStackBatch] = {0, 0.3, -0.4, 0.2};
    const cv::Point2d shifts[kStackBatch] = {{0, 0}, {2.6, -1.3}, {-3.1, 2.2}, {1.2, 3.7}};
    std::vector<cv::Mat> frames;
    for (int i = 0; i < kStackBatch; ++i) {
      const auto move = pixwork_live_test::TurnAndShift(turns[i], shifts[i], centre);
      frames.push_back(pixwork_live_test::StarField(kSize, pixwork_live_test::Moved(field, move), kSkyLevel,
                                                    kSkyNoise, uint64_t(80 + i)));
    }
    return SceneOf(frames);
  }();
  return scene;
}

// A running stacker (average, aligned, 4 frames a batch) and its results.
class Stacker {
 public:
  explicit Stacker(int32_t type)
      : stacker_(pixwork_livestack_new(PIXWORK_LIVESTACK_AVERAGE, type, &Stacker::OnResult, this)) {
    pixwork_livestack_setnum(stacker_, kStackBatch);
    pixwork_livestack_setalign(stacker_, 1);
    pixwork_livestack_start(stacker_);
  }
  ~Stacker() { pixwork_livestack_delete(stacker_); }
  // Adds the batch and waits for its result; false when none came.
  bool Batch(const StackScene& scene) {
    std::unique_lock lock(mutex_);
    const int before = results_;
    for (const pixwork_frame& r : scene.records) pixwork_livestack_add(stacker_, &r, 0, 0);
    return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return results_ > before || failed_; });
  }
  bool Failed() {
    std::lock_guard lock(mutex_);
    return failed_;
  }

 private:
  static void OnResult(void* self, const pixwork_frame*, int64_t, intptr_t, int32_t kind, const pixwork_frame*) {
    auto* s = static_cast<Stacker*>(self);
    std::lock_guard lock(s->mutex_);
    if (kind == PIXWORK_LIVESTACK_STACKED) {
      ++s->results_;
    } else {
      std::fprintf(stderr, "live stacking: event %d\n", kind);
      s->failed_ = true;
    }
    s->changed_.notify_all();
  }

  void* stacker_;
  std::mutex mutex_;
  std::condition_variable changed_;
  int results_ = 0;
  bool failed_ = false;
};

void PerFrame(benchmark::State& state) {
  state.SetItemsProcessed(int64_t(state.iterations()) * kStackBatch);
}

void PixworkStack(benchmark::State& state, int32_t type, const StackScene& scene) {
  Stacker stacker(type);
  for (auto _ : state) {
    if (!stacker.Batch(scene) || stacker.Failed()) {
      state.SkipWithError("a batch was not stacked");
      break;
    }
  }
  PerFrame(state);
}

// The peer's batch: the reference summed as it is, every further frame aligned by
// `align` (the 2 x 3 matrix onto the reference), warped and accumulated, then the mean.
template <class Prepare, class Align>
void PeerBatch(const StackScene& scene, Prepare prepare, Align align) {
  cv::Mat sum;
  scene.frames[0].convertTo(sum, CV_32FC3);
  const auto reference = prepare(scene.frames[0]);
  cv::Mat warped;
  for (size_t i = 1; i < scene.frames.size(); ++i) {
    const cv::Mat move = align(reference, prepare(scene.frames[i]));
    cv::warpAffine(scene.frames[i], warped, move, kSize, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
    cv::accumulate(warped, sum);
  }
  cv::Mat mean;
  sum.convertTo(mean, CV_8UC3, 1.0 / double(scene.frames.size()));
  benchmark::DoNotOptimize(mean.data);
}

void OpencvPlanet(benchmark::State& state) {
  cv::Mat window;
  const auto top = [&](const cv::Mat& frame) {
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    cv::Mat t = TopLevel(grey);
    if (window.empty()) cv::createHanningWindow(window, t.size(), CV_32F);
    return t;
  };
  const auto align = [&](const cv::Mat& reference, const cv::Mat& frame) {
    const cv::Point2d shift = cv::phaseCorrelate(reference, frame, window) * 4.0;
    return cv::Mat(cv::Matx23d(1, 0, -shift.x, 0, 1, -shift.y));
  };
  for (auto _ : state) PeerBatch(PlanetScene(), top, align);
  PerFrame(state);
}

void OpencvDeepSky(benchmark::State& state) {
  const auto stars = [](const cv::Mat& frame) {
    cv::Mat grey;
    cv::cvtColor(frame, grey, cv::COLOR_BGR2GRAY);
    cv::Mat smooth;
    cv::GaussianBlur(grey, smooth, cv::Size(0, 0), 1.0);
    cv::Mat above;
    cv::threshold(smooth, above, kSkyLevel + 5 * kSkyNoise, 255, cv::THRESH_BINARY);
    cv::Mat labels;
    cv::Mat boxes;
    cv::Mat centres;
    const int n = cv::connectedComponentsWithStats(above, labels, boxes, centres, 8, CV_32S);
    std::vector<std::pair<int, cv::Point2f>> found;
    for (int i = 1; i < n; ++i) {
      const int area = boxes.at<int32_t>(i, cv::CC_STAT_AREA);
      if (area >= 3) found.push_back({area, cv::Point2f(centres.at<cv::Point2d>(i))});
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<cv::Point2f> points;
    for (size_t i = 0; i < found.size() && i < 30; ++i) points.push_back(found[i].second);
    return points;
  };
  const auto align = [](const std::vector<cv::Point2f>& reference, const std::vector<cv::Point2f>& frame) {
    std::vector<cv::Point2f> from;
    std::vector<cv::Point2f> to;
    for (const cv::Point2f& p : frame) {
      float best = 64.f;  // within 8 pixels
      const cv::Point2f* nearest = nullptr;
      for (const cv::Point2f& q : reference) {
        const float d = (p - q).dot(p - q);
        if (d < best) best = d, nearest = &q;
      }
      if (nearest != nullptr) from.push_back(p), to.push_back(*nearest);
    }
    cv::Mat inliers;
    cv::Mat move = cv::estimateAffinePartial2D(from, to, inliers, cv::RANSAC, 1.5);
    return move.empty() ? cv::Mat(cv::Matx23d(1, 0, 0, 0, 1, 0)) : move;
  };
  for (auto _ : state) PeerBatch(DeepSkyScene(), stars, align);
  PerFrame(state);
}

void RegisterLiveStacking() {
  benchmark::RegisterBenchmark("pixwork/stack/planet", [](benchmark::State& s) {
    PixworkStack(s, PIXWORK_LIVESTACK_PLANET, PlanetScene());
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("opencv/stack/planet", OpencvPlanet)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("pixwork/stack/deepsky", [](benchmark::State& s) {
    PixworkStack(s, PIXWORK_LIVESTACK_DEEP_SKY, DeepSkyScene());
  })->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("opencv/stack/deepsky", OpencvDeepSky)->Unit(benchmark::kMillisecond)->UseRealTime();
}

double InnerPsnr(const cv::Mat& a, const cv::Mat& b) {
  const cv::Rect inner(kInner, kInner, kSize.width - 2 * kInner, kSize.height - 2 * kInner);
  return cv::PSNR(a(inner), b(inner));
}

// A whole run's result against the sharp picture, next to enfuse's.
void PrintQuality() {
  const FocusSeries& s = Series();
  double bestFrame = 0;
  for (const cv::Mat& f : s.still) bestFrame = std::max(bestFrame, InnerPsnr(f, s.sharp));
  std::printf("live focus PSNR against the sharp picture (best single frame %.2f dB):\n", bestFrame);
  for (const int32_t mode : {0, 1, 2}) {
    Engine engine(mode);
    int fused = 0;
    for (const cv::Mat& f : s.still) fused += engine.Fuse(HookFrameOf(f, 8)) ? 1 : 0;
    cv::Mat result = engine.Result(3);
    std::printf("  pixwork mode %d: %.2f dB (%d of %d frames fused)\n", mode,
                result.empty() ? 0.0 : InnerPsnr(result, s.sharp), fused, kFrames);
  }
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "live_engines_bench_enfuse";
  std::filesystem::create_directories(dir);
  std::string command =
      "enfuse --exposure-weight=0 --saturation-weight=0 --contrast-weight=1 --hard-mask -o '" +
      (dir / "out.tif").string() + "'";
  for (size_t i = 0; i < s.still.size(); ++i) {
    const std::string path = (dir / ("in" + std::to_string(i) + ".tif")).string();
    cv::imwrite(path, s.still[i]);
    command += " '" + path + "'";
  }
  command += " > /dev/null 2>&1";
  const int rc = std::system(command.c_str());
  const cv::Mat theirs = cv::imread((dir / "out.tif").string(), cv::IMREAD_COLOR);
  if (rc != 0 || theirs.empty()) {
    std::printf("  enfuse: not run (exit %d)\n", rc);
  } else {
    std::printf("  enfuse (contrast weights, hard mask): %.2f dB\n", InnerPsnr(theirs, s.sharp));
  }
  std::filesystem::remove_all(dir);
  std::printf("  the focus-stacking engine's method 0: not in this build\n");
}

}  // namespace

int main(int argc, char** argv) {
  pxop_init(nullptr, nullptr, 0);
  Series();
  HookFrames();
  PlanetScene();
  DeepSkyScene();
  RegisterLiveFocus();
  RegisterLiveStacking();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintQuality();
  return 0;
}
