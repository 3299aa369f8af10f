// Our bilinear, gradient (VNG) and edge-directed demosaics next to OpenCV's Bayer
// conversions (bilinear, VNG, edge-aware) on the same synthetic frames, single-threaded,
// with memcpy of the output's bytes as the ceiling.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "base/log/trace_log.h"
#include "kernels/bayer_arrangement.h"
#include "kernels/demosaic_bilinear.h"
#include "kernels/demosaic_edge.h"
#include "kernels/demosaic_vng.h"

namespace {

struct FrameSize {
  int width, height, bits;
};
constexpr FrameSize kFrames[] = {{1920, 1080, 8}, {3840, 2160, 12}, {5440, 3648, 16}};

// A smooth scene with edges and noise, so the adaptive methods take varied branches.
template <typename T>
std::vector<T> SyntheticRaw(const FrameSize& f) {
  std::vector<T> raw(size_t(f.width) * f.height);
  std::mt19937 rng(42);
  const int max = (1 << f.bits) - 1;
  std::uniform_int_distribution<int> noise(-max / 64, max / 64);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      int v = (x * max / f.width + y * max / f.height) / 2;
      if (((x / 97) + (y / 61)) % 2) v = max - v;
      raw[size_t(y) * f.width + x] = T(std::clamp(v + noise(rng), 0, max));
    }
  return raw;
}

enum class Ours { kBilinear, kVng, kEdge };

template <typename T>
void RunOurs(benchmark::State& state, Ours method) {
  const FrameSize f = kFrames[state.range(0)];
  const auto raw = SyntheticRaw<T>(f);
  const size_t stride = sizeof(T) == 1 ? ostrel::DemosaicOutStride8(f.width, 3)
                                       : ostrel::DemosaicOutStride16(f.width, 3);
  std::vector<T> out(stride * f.height);
  ostrel::DemosaicArgs<T> a;
  a.raw = raw.data();
  a.raw_stride = size_t(f.width);
  a.out = out.data();
  a.out_stride = stride;
  a.width = f.width;
  a.height = f.height;
  a.bayer_index = 1;  // RGGB
  a.arrangement = ostrel::kArrangementBgr.data();
  a.bit_depth = uint8_t(f.bits);
  a.out_channels = 3;
  a.upside_down = true;
  // The vector forms run while the library's SIMD switch is on, as in a pipeline.
  ostrel::g_private_flag |= ostrel::kFlagUseSimd;
  for (auto _ : state) {
    if constexpr (sizeof(T) == 1) {
      if (method == Ours::kBilinear) ostrel::DemosaicBilinear(a);
      else if (method == Ours::kVng) ostrel::DemosaicVng(a);
      else ostrel::DemosaicEdge(a);
    } else {
      if (method == Ours::kBilinear) ostrel::DemosaicBilinear16(a);
      else if (method == Ours::kVng) ostrel::DemosaicVng16(a);
      else ostrel::DemosaicEdge16(a);
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * int64_t(f.width) * f.height);
  state.SetLabel(std::to_string(f.width) + "x" + std::to_string(f.height) + " RAW" +
                 std::to_string(f.bits));
}

void BM_OursBilinear(benchmark::State& s) {
  if (kFrames[s.range(0)].bits == 8) RunOurs<uint8_t>(s, Ours::kBilinear);
  else RunOurs<uint16_t>(s, Ours::kBilinear);
}
void BM_OursVng(benchmark::State& s) {
  if (kFrames[s.range(0)].bits == 8) RunOurs<uint8_t>(s, Ours::kVng);
  else RunOurs<uint16_t>(s, Ours::kVng);
}
void BM_OursEdge(benchmark::State& s) {
  if (kFrames[s.range(0)].bits == 8) RunOurs<uint8_t>(s, Ours::kEdge);
  else RunOurs<uint16_t>(s, Ours::kEdge);
}

// OpenCV on the same frame. Its VNG takes 8-bit frames only: for deeper frames it runs
// on the frame narrowed to 8 bits, and the label says so.
void RunOpenCv(benchmark::State& state, int code, bool eight_bit_only) {
  const FrameSize f = kFrames[state.range(0)];
  cv::setNumThreads(1);
  cv::Mat src;
  std::string note;
  if (f.bits == 8) {
    auto raw = SyntheticRaw<uint8_t>(f);
    src = cv::Mat(f.height, f.width, CV_8UC1, raw.data()).clone();
  } else {
    auto raw = SyntheticRaw<uint16_t>(f);
    src = cv::Mat(f.height, f.width, CV_16UC1, raw.data()).clone();
    if (eight_bit_only) {
      src.convertTo(src, CV_8U, 1.0 / (1 << (f.bits - 8)));
      note = " (OpenCV VNG: 8-bit only, run on the frame narrowed to 8 bits)";
    }
  }
  cv::Mat dst;
  cv::cvtColor(src, dst, code);
  for (auto _ : state) {
    cv::cvtColor(src, dst, code);
    benchmark::DoNotOptimize(dst.data);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(f.width) * f.height);
  state.SetLabel(std::to_string(f.width) + "x" + std::to_string(f.height) + " RAW" +
                 std::to_string(f.bits) + note);
}

void BM_OpenCvBayer(benchmark::State& s) { RunOpenCv(s, cv::COLOR_BayerBG2BGR, false); }
void BM_OpenCvBayerVng(benchmark::State& s) { RunOpenCv(s, cv::COLOR_BayerBG2BGR_VNG, true); }
void BM_OpenCvBayerEa(benchmark::State& s) { RunOpenCv(s, cv::COLOR_BayerBG2BGR_EA, false); }

// memcpy of as many bytes as the 3-sample output of the frame.
void BM_Memcpy(benchmark::State& state) {
  const FrameSize f = kFrames[state.range(0)];
  const size_t bytes = size_t(f.width) * f.height * 3 * (f.bits > 8 ? 2 : 1);
  std::vector<uint8_t> a(bytes, 1), b(bytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(state.iterations() * int64_t(bytes));
  state.SetItemsProcessed(state.iterations() * int64_t(f.width) * f.height);
  state.SetLabel(std::to_string(f.width) + "x" + std::to_string(f.height) + " RAW" +
                 std::to_string(f.bits) + " output bytes");
}

#define FRAMES DenseRange(0, 2)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_OursBilinear)->FRAMES;
BENCHMARK(BM_OpenCvBayer)->FRAMES;
BENCHMARK(BM_OursVng)->FRAMES;
BENCHMARK(BM_OpenCvBayerVng)->FRAMES;
BENCHMARK(BM_OursEdge)->FRAMES;
BENCHMARK(BM_OpenCvBayerEa)->FRAMES;
BENCHMARK(BM_Memcpy)->FRAMES;

}  // namespace

BENCHMARK_MAIN();
