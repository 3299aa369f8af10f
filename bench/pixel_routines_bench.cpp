// Unsharp mask against OpenCV (GaussianBlur with replicated border + addWeighted) on
// the same frames, and each form of the vector routines against memcpy of the same
// bytes (the memory-bound floor).
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <optional>
#include <random>
#include <vector>

#include "kernels/cpu_dispatch.h"
#include "kernels/unsharp_mask.h"
#include "kernels/vector_routines.h"

namespace {

using ostrel::SimdLevel;

// The generator starts from the same seed on every call, so two benchmarks that ask for the same
// type and sample count time the same data. The cast keeps the low bits of each draw, which fills
// the whole range of an unsigned sample.
template <class T>
std::vector<T> RandomFrame(size_t samples) {
  std::vector<T> v(samples);
  std::mt19937 rng(1);
  for (auto& s : v) s = static_cast<T>(rng());
  return v;
}

constexpr int kFullHdW = 1920, kFullHdH = 1080, kUhdW = 3840, kUhdH = 2160;
// The OpenCV peers derive their kernel size from this as 2 * 2 + 1 = 5, so a change here moves
// both sides of the comparison together.
constexpr int kRadius = 2;      // 5-tap kernel
constexpr int kStrength = 100;  // amount 1.0

// After SkipWithError the caller's timing loop runs no iterations, so an unsupported level is
// reported as skipped and not timed at some other level.
void SetLevel(benchmark::State& state, SimdLevel level) {
  if (!ostrel::SetSimdLevelOverride(level)) state.SkipWithError("form not supported by this processor");
}

void BM_UnsharpMask8_Ostrel(benchmark::State& state) {
  auto frame = RandomFrame<uint8_t>(size_t(kFullHdW) * kFullHdH * 3);
  // Declared outside the loop, so one set of buffers serves all iterations and its construction is
  // not timed.
  ostrel::UsmBuffers buffers;
  for (auto _ : state) {
    ostrel::UnsharpMask(buffers, frame.data(), kFullHdW, kFullHdH, 3, 8, {kStrength, kRadius, 0}, true);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}

void BM_UnsharpMask8_OpenCV(benchmark::State& state) {
  auto frame = RandomFrame<uint8_t>(size_t(kFullHdW) * kFullHdH * 3);
  // The Mat wraps the frame's memory without copying it, so the vector must outlive it. The blur
  // gets its memory in the first iteration and is reused after that.
  cv::Mat img(kFullHdH, kFullHdW, CV_8UC3, frame.data()), blur;
  cv::setNumThreads(1);  // our kernel is single-threaded too
  for (auto _ : state) {
    // A sigma of 0 makes OpenCV derive it from the kernel size.
    cv::GaussianBlur(img, blur, cv::Size(2 * kRadius + 1, 2 * kRadius + 1), 0, 0, cv::BORDER_REPLICATE);
    // With strength 100 the weights are 2.0 and -1.0, which equals img + 1.0 * (img - blur). A
    // sample of 100 over a blur of 90 becomes 110. The result goes back into img, so the next
    // iteration sharpens the output of this one.
    cv::addWeighted(img, 1.0 + kStrength / 100.0, blur, -kStrength / 100.0, 0, img);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}

void BM_UnsharpMask16_Ostrel(benchmark::State& state) {
  auto frame = RandomFrame<uint16_t>(size_t(kUhdW) * kUhdH * 3);
  ostrel::UsmBuffers buffers;
  for (auto _ : state) {
    ostrel::UnsharpMask16(buffers, frame.data(), kUhdW, kUhdH, 3, 16, {kStrength, kRadius, 0}, true);
    benchmark::ClobberMemory();
  }
  // frame.size() counts samples, so it is doubled to give bytes: 3840 * 2160 * 3 samples are
  // 49,766,400 bytes per iteration.
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size() * 2));
}

void BM_UnsharpMask16_OpenCV(benchmark::State& state) {
  auto frame = RandomFrame<uint16_t>(size_t(kUhdW) * kUhdH * 3);
  cv::Mat img(kUhdH, kUhdW, CV_16UC3, frame.data()), blur;
  cv::setNumThreads(1);
  for (auto _ : state) {
    cv::GaussianBlur(img, blur, cv::Size(2 * kRadius + 1, 2 * kRadius + 1), 0, 0, cv::BORDER_REPLICATE);
    cv::addWeighted(img, 1.0 + kStrength / 100.0, blur, -kStrength / 100.0, 0, img);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size() * 2));
}

// ---- Vector routine forms against memcpy, on a Full HD RGB frame ------------------

void BM_Memcpy8(benchmark::State& state) {
  auto src = RandomFrame<uint8_t>(size_t(kFullHdW) * kFullHdH * 3);
  std::vector<uint8_t> dst(src.size());
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), src.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(src.size()));
}

// Runs `body` at the level given as the benchmark argument, counting `bytes` per run.
template <class Body>
void AtLevel(benchmark::State& state, size_t bytes, Body body) {
  // The benchmark argument is cast straight to a level, so the numbers listed in OSTREL_FORMS must
  // be valid SimdLevel values.
  SetLevel(state, static_cast<SimdLevel>(state.range(0)));
  for (auto _ : state) {
    body();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
  // The override outlives this function, so it is cleared here. Otherwise a benchmark that sets no
  // level, such as the unsharp mask ones, would run at whatever level was used last.
  ostrel::SetSimdLevelOverride(std::nullopt);
}

void BM_Negative8(benchmark::State& state) {
  auto frame = RandomFrame<uint8_t>(size_t(kFullHdW) * kFullHdH * 3);
  // The routine gets a single buffer, so every round works on what the previous round left there.
  AtLevel(state, frame.size(), [&] { ostrel::Negative8(frame.data(), kFullHdW, kFullHdH, 3, true); });
}

void BM_Narrow16To8(benchmark::State& state) {
  auto src = RandomFrame<uint16_t>(size_t(kFullHdW) * kFullHdH * 3);
  std::vector<uint8_t> dst(src.size());
  // Throughput counts the 8-bit output, which is half the number of bytes read from src. Keep this
  // in mind when comparing the figure with memcpy.
  AtLevel(state, dst.size(),
          [&] { ostrel::Narrow16To8(src.data(), dst.data(), kFullHdW, kFullHdH, 3, 12, true); });
}

void BM_SubtractSat16(benchmark::State& state) {
  auto frame = RandomFrame<uint16_t>(size_t(kFullHdW) * kFullHdH * 3);
  // Value 0 keeps the data the same from run to run.
  AtLevel(state, frame.size() * 2, [&] { ostrel::SubtractSat16(kFullHdW * 3, kFullHdH, frame.data(), 0); });
}

void BM_UsmCombine8(benchmark::State& state) {
  // UsmCombineRows takes the level as a parameter, so this benchmark asks whether the processor
  // supports it and leaves the global override alone.
  const auto level = static_cast<SimdLevel>(state.range(0));
  if (!ostrel::CpuSupportsSimdLevel(level)) state.SkipWithError("form not supported by this processor");
  auto orig = RandomFrame<uint8_t>(size_t(kFullHdW) * kFullHdH * 3);
  // A copy, so both inputs hold equal samples but lie in separate memory, and the routine reads
  // two streams while writing a third.
  auto blur = orig;
  std::vector<uint8_t> dst(orig.size());
  for (auto _ : state) {
    ostrel::UsmCombineRows(level, orig.data(), blur.data(), dst.data(), kFullHdW, kFullHdH, 3, 128, 0, 255);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.size()));
}

// Starts with an arrow so that it can follow BENCHMARK(...) directly. It registers three runs,
// with arguments 0, 1 and 2, shown as "level" in the report.
#define OSTREL_FORMS ->Arg(0)->Arg(1)->Arg(2)->ArgName("level")

BENCHMARK(BM_UnsharpMask8_Ostrel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnsharpMask8_OpenCV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnsharpMask16_Ostrel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnsharpMask16_OpenCV)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Negative8) OSTREL_FORMS->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Narrow16To8) OSTREL_FORMS->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SubtractSat16) OSTREL_FORMS->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UsmCombine8) OSTREL_FORMS->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
