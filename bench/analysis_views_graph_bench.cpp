// The profile graph's data road for the longest profile, 524,288 samples: the split
// into red, green, blue and luminance (GraphSetRgbProfile, which copies them into the
// graph) and the four channels' statistics (ChannelStats), next to OpenCV's meanStdDev
// over the same red, green and blue samples and the same luminance values, one thread
// each (goal: at most twice OpenCV's time).
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <vector>

#include "graph_control.h"

namespace {

const std::vector<COLORREF16>& Samples() {
  static const std::vector<COLORREF16> samples = [] {
    std::vector<COLORREF16> s(static_cast<size_t>(kMaxGraphSamples));
    uint32_t x = 12345;  // a fixed pseudo-random profile of 16-bit samples
    for (COLORREF16& v : s)
      for (uint16_t& c : v) {
        x = x * 1664525u + 1013904223u;
        c = uint16_t(x >> 16);
      }
    return s;
  }();
  return samples;
}

void BM_ProfileSplitAndStats_Ours(benchmark::State& state) {
  const std::vector<COLORREF16>& s = Samples();
  CGraphImpl graph(true);
  for (auto _ : state) {
    GraphSetRgbProfile(graph, s.data(), int(s.size()), 65535, 0);
    for (int c = 0; c < 4; ++c) {
      int maximum = 0, minimum = 0;
      double mean = 0, deviation = 0;
      ChannelStats(graph.Channel(c).data(), int(s.size()), maximum, minimum, mean, deviation);
      benchmark::DoNotOptimize(deviation);
    }
  }
  state.SetItemsProcessed(state.iterations() * int64_t(s.size()));
  state.SetLabel("ours GraphSetRgbProfile + ChannelStats x4");
}

void BM_ProfileSplitAndStats_OpenCv(benchmark::State& state) {
  cv::setNumThreads(1);
  const std::vector<COLORREF16>& s = Samples();
  const cv::Mat rgb(int(s.size()), 1, CV_16UC3, const_cast<COLORREF16*>(s.data()));
  std::vector<int> luminance(s.size());
  for (size_t i = 0; i < s.size(); ++i) luminance[i] = ProfileLuminance(s[i]);
  const cv::Mat lum(int(s.size()), 1, CV_32SC1, luminance.data());
  cv::Scalar mean, deviation;
  for (auto _ : state) {
    cv::meanStdDev(rgb, mean, deviation);
    benchmark::DoNotOptimize(deviation[2]);
    cv::meanStdDev(lum, mean, deviation);
    benchmark::DoNotOptimize(deviation[0]);
  }
  state.SetItemsProcessed(state.iterations() * int64_t(s.size()));
  state.SetLabel("OpenCV meanStdDev (RGB + luminance)");
}

BENCHMARK(BM_ProfileSplitAndStats_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProfileSplitAndStats_OpenCv)->Unit(benchmark::kMillisecond);

}  // namespace
