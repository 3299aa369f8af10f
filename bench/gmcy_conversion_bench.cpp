// The complementary-colour conversion every frame of such a model goes through, next
// to OpenCV's bilinear Bayer conversion of the same mosaic (the other full-frame pass
// over a 3 x 3 neighbourhood a raw frame meets) and memcpy of the frame's bytes, in
// one run on the same frame. The time column is ours; the counters give our and the
// peers' milliseconds per frame and the ratio ours / OpenCV (below 1: ours is faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "device/camera/gmcy_conversion.h"

namespace {

struct FrameSize {
  int width, height, bits;
};
constexpr FrameSize kFrames[] = {{1920, 1080, 8}, {3840, 2160, 8}, {3840, 2160, 12}};

double Ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

template <typename T>
void Run(benchmark::State& state, const FrameSize& f) {
  const size_t pixels = size_t(f.width) * f.height;
  const int max = (1 << f.bits) - 1;
  std::vector<T> source(pixels), frame(pixels), scratch(pixels), copy(pixels);
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> sample(0, max);
  for (T& v : source) v = T(sample(rng));
  const int type = sizeof(T) == 1 ? CV_8UC1 : CV_16UC1;
  cv::Mat mosaic(f.height, f.width, type, source.data()), rgb;
  double ours = 0, opencv = 0, memcpy_ms = 0;
  for (auto _ : state) {
    std::memcpy(frame.data(), source.data(), pixels * sizeof(T));
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(ostrel::ConvertGmcy(frame.data(), scratch.data(), uint32_t(f.width),
                                                 uint32_t(f.height), max));
    auto t1 = std::chrono::steady_clock::now();
    cv::cvtColor(mosaic, rgb, cv::COLOR_BayerBG2BGR);
    auto t2 = std::chrono::steady_clock::now();
    std::memcpy(copy.data(), source.data(), pixels * sizeof(T));
    benchmark::ClobberMemory();
    auto t3 = std::chrono::steady_clock::now();
    ours += Ms(t1 - t0);
    opencv += Ms(t2 - t1);
    memcpy_ms += Ms(t3 - t2);
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
  }
  const double n = double(state.iterations());
  state.counters["ours_ms"] = ours / n;
  state.counters["opencv_bayer_ms"] = opencv / n;
  state.counters["memcpy_ms"] = memcpy_ms / n;
  state.counters["ratio_vs_opencv"] = opencv > 0 ? ours / opencv : 0;
}

void Register() {
  cv::setNumThreads(1);  // ours is single-threaded
  for (const FrameSize& f : kFrames) {
    const std::string name =
        "GmcyConversion/" + std::to_string(f.width) + "x" + std::to_string(f.height) + "/" + std::to_string(f.bits);
    if (f.bits == 8)
      benchmark::RegisterBenchmark(name.c_str(), [f](benchmark::State& s) { Run<uint8_t>(s, f); })->UseManualTime();
    else
      benchmark::RegisterBenchmark(name.c_str(), [f](benchmark::State& s) { Run<uint16_t>(s, f); })->UseManualTime();
  }
}

}  // namespace

int main(int argc, char** argv) {
  Register();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
