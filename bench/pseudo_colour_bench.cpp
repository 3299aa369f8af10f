// Pseudo colour of the shared 4096 x 3072 picture with the Jet map, next to OpenCV's
// peer in the same run on the same pixels, both on one thread: for 24 bits cvtColor
// to grey and applyColorMap (goal: at most 1.2 times OpenCV's time); for 48 bits our
// 65,536-entry table next to cvtColor of the 16-bit samples to grey and
// applyColorMap of their top 8 bits, as OpenCV has no 16-bit colour map (goal: at
// most 1.5 times). Figures are reported, never asserted.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>

#include "bench_picture.h"
#include "dib_in_place.h"
#include "imaging/dib.h"
#include "pseudo_colour_dialog.h"

namespace {

using namespace kestrix;

constexpr int kJet = 7;

// The shared picture as the program holds it.
const Dib& Source(int bits) {
  static Dib colour, deep;
  Dib& dib = bits == 24 ? colour : deep;
  if (!dib) {
    const bench::Picture& p = bench::PictureOf(uint16_t(bits), bits == 24 ? 6 : 1500);
    dib = Dib::allocate(p.block.size());
    std::memcpy(dib.data(), p.block.data(), p.block.size());
  }
  return dib;
}

void Ours(benchmark::State& state, int bits) {
  bench::TimeInPlace(state, Source(bits), [](Dib& work) { return ApplyPseudoColor(work, kJet, 0, 0); });
  state.SetItemsProcessed(state.iterations() * bench::kPictureWidth * bench::kPictureHeight);
  state.SetLabel(bits == 24 ? "ours Jet 24-bit" : "ours Jet 48-bit, 65,536 entries");
}

void OpenCv(benchmark::State& state, int bits) {
  cv::setNumThreads(1);  // ours runs on one thread too
  Source(bits);          // the same pixels, made once
  const cv::Mat& source = bench::PictureOf(uint16_t(bits), bits == 24 ? 6 : 1500).mat;
  cv::Mat grey, top, coloured;
  for (auto _ : state) {
    cv::cvtColor(source, grey, cv::COLOR_BGR2GRAY);
    if (bits == 24) {
      cv::applyColorMap(grey, coloured, cv::COLORMAP_JET);
    } else {
      grey.convertTo(top, CV_8U, 1.0 / 256.0);
      cv::applyColorMap(top, coloured, cv::COLORMAP_JET);
    }
    benchmark::DoNotOptimize(coloured.data);
  }
  state.SetItemsProcessed(state.iterations() * bench::kPictureWidth * bench::kPictureHeight);
  state.SetLabel(bits == 24 ? "OpenCV cvtColor + applyColorMap Jet 24-bit"
                            : "OpenCV cvtColor + top 8 bits + applyColorMap Jet 48-bit");
}

void BM_PseudoColour24_Ours(benchmark::State& state) { Ours(state, 24); }
void BM_PseudoColour24_OpenCv(benchmark::State& state) { OpenCv(state, 24); }
void BM_PseudoColour48_Ours(benchmark::State& state) { Ours(state, 48); }
void BM_PseudoColour48_OpenCv(benchmark::State& state) { OpenCv(state, 48); }

BENCHMARK(BM_PseudoColour24_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PseudoColour24_OpenCv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PseudoColour48_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PseudoColour48_OpenCv)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
