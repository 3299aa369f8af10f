// The simulated cameras' test chart at 20 MP (5472 x 3648), as a live stream prepares
// it: the whole chart drawn for a new geometry or layout, and a frame's noise added to
// the clean chart it keeps; next to a memcpy of the same frame in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "camsim/frame_pattern.h"
#include "camsim/test_chart.h"

namespace {

using camsim::FrameGeometry;
using camsim::PixelEncoding;

const FrameGeometry kGeometries[] = {
    {5472, 3648, PixelEncoding::kRaw8, 8},
    {5472, 3648, PixelEncoding::kRaw16, 12},
    {5472, 3648, PixelEncoding::kRgb888, 8},
};
const camsim::ChartLayout kLayout{.cfa = 0x42474752, .noise = 0.01f};

void SetBytes(benchmark::State& state, const FrameGeometry& g) {
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(camsim::PixelBytes(g)));
}

void BM_ChartDrawnWhole(benchmark::State& state) {
  const FrameGeometry& g = kGeometries[state.range(0)];
  uint64_t frame = 0;
  for (auto _ : state) {
    std::vector<uint8_t> pixels = camsim::EncodeChart(g, kLayout, frame++ & 1);
    benchmark::DoNotOptimize(pixels.data());
  }
  SetBytes(state, g);
}

void BM_ChartNoiseOverItsCleanCopy(benchmark::State& state) {
  const FrameGeometry& g = kGeometries[state.range(0)];
  const std::vector<uint8_t> clean = camsim::EncodeCleanChart(g, kLayout);
  std::vector<uint8_t> pixels(clean.size());
  uint64_t frame = 0;
  for (auto _ : state) {
    std::memcpy(pixels.data(), clean.data(), clean.size());
    camsim::AddChartNoise(g, kLayout, frame++ & 1, pixels);
    benchmark::DoNotOptimize(pixels.data());
  }
  SetBytes(state, g);
}

void BM_MemcpyOfTheFrame(benchmark::State& state) {
  const FrameGeometry& g = kGeometries[state.range(0)];
  const std::vector<uint8_t> from(camsim::PixelBytes(g), 0x5A);
  std::vector<uint8_t> to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
  }
  SetBytes(state, g);
}

// 0: RAW8, 1: RAW16 (12 bits), 2: RGB888.
BENCHMARK(BM_ChartDrawnWhole)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChartNoiseOverItsCleanCopy)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyOfTheFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
