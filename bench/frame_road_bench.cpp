// The default colour frame path in frames per second: a Bayer frame (a fresh copy of it
// for each frame, made outside the timed part: the frame road works in place) through
// PL_ProcessColor (1920 x 1080 RAW8) or PL_ProcessColor16 (3840 x 2160 RAW12) with
// bilinear demosaic, white balance and colour matrix active, run alone and with 1 and
// 3 helper threads, with the minor page faults per frame (steady state: 0 is the
// goal); next to OpenCV doing the comparable work on the same frame in its fastest
// forms (cvtColor Bayer -> BGR and the 3 x 3 transform on the frame's own depth - for
// 16-bit samples faster than converting to float first -, narrowing to 8 bits, then an
// 8-bit LUT; its buffers reused from frame to frame), and memcpy of the frame's input
// and output bytes (the memory floor). Then a monochrome frame into a 24-bit picture,
// the grey expansion's forms next to OpenCV and memcpy.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <sys/resource.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "base/log/trace_log.h"
#include "pipeline/frame_road.h"
#include "pipeline/helper_threads.h"
#include "pipeline/pipeline_test_support.h"

namespace {

using namespace ostrel;

struct FrameKind {
  int32_t width, height;
  uint8_t format;  // 0 RAW8, 2 RAW12
  uint8_t bits;
};
constexpr FrameKind kFrames[] = {{1920, 1080, 0, 8}, {3840, 2160, 2, 12}};

template <typename S>
std::vector<S> Mosaic(const FrameKind& f) {
  std::vector<S> raw(size_t(f.width) * size_t(f.height));
  std::mt19937 rng(7);
  for (int32_t y = 0; y < f.height; ++y) {
    for (int32_t x = 0; x < f.width; ++x) {
      const uint32_t smooth = uint32_t((x + 2 * y) % (1 << f.bits));
      raw[size_t(y) * size_t(f.width) + size_t(x)] = S((smooth + (rng() & 7)) & ((1u << f.bits) - 1));
    }
  }
  return raw;
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// Bytes of the 24-bit picture, rows padded to 4 bytes.
size_t OutputBytes(const FrameKind& f) { return size_t((f.width * 3 + 3) & ~3) * size_t(f.height); }

void Label(benchmark::State& state, const FrameKind& f, const std::string& what) {
  state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetLabel(std::to_string(f.width) + "x" + std::to_string(f.height) + " RAW" + std::to_string(f.bits) + " " +
                 what);
}

void BM_FramePath(benchmark::State& state) {
  const FrameKind& f = kFrames[state.range(0)];
  const uint32_t cpus = uint32_t(state.range(1));
  // The library's load step turns the vector forms on, and a pipeline takes the switch
  // when it is made; this program has no load step.
  g_private_flag.fetch_or(kFlagUseSimd, std::memory_order_relaxed);
  testing::CallbackRecorder rec;
  ModelRecord model = testing::ColourModel();
  model.maxwidth = uint32_t(f.width);
  model.maxheight = uint32_t(f.height);
  model.maxbitdepth = f.bits;
  PlCreateRecord r = testing::MakeRecord(model, rec, f.width, f.height, f.format);
  r.MultiThread = 1;
  const bool wide = f.bits > 8;
  testing::PipelinePtr p(wide ? PL_New16(r) : PL_New(r));
  PL_SetWhiteBalanceTempTint(p.get(), 4500, 1100);
  const double m[9] = {1.3, -0.2, -0.1, -0.1, 1.2, -0.1, 0.0, -0.3, 1.3};
  PL_SetColorMatrix(p.get(), m);
  PL_SetContrastGamma(p.get(), 10, 110);
  const uint32_t helpers = PL_Start(p.get(), cpus);
  std::vector<uint8_t> out(OutputBytes(f));
  // Faults of the first frame (buffers coming to life) are not steady state.
  bool first = true;
  long faults = 0;
  const auto count_faults = [&](long before) {
    if (!first) faults += MinorFaults() - before;
    first = false;
  };
  if (wide) {
    const std::vector<uint16_t> source = Mosaic<uint16_t>(f);
    std::vector<uint16_t> raw(source.size());
    for (auto _ : state) {
      state.PauseTiming();
      std::memcpy(raw.data(), source.data(), raw.size() * 2);
      state.ResumeTiming();
      const long before = MinorFaults();
      PL_ProcessColor16(p.get(), raw.data(), out.data(), nullptr, nullptr, 0, false, nullptr);
      count_faults(before);
      benchmark::DoNotOptimize(out.data());
    }
  } else {
    const std::vector<uint8_t> source = Mosaic<uint8_t>(f);
    std::vector<uint8_t> raw(source.size());
    for (auto _ : state) {
      state.PauseTiming();
      std::memcpy(raw.data(), source.data(), raw.size());
      state.ResumeTiming();
      const long before = MinorFaults();
      PL_ProcessColor(p.get(), raw.data(), out.data(), nullptr, nullptr, 0, false, nullptr);
      count_faults(before);
      benchmark::DoNotOptimize(out.data());
    }
  }
  if (state.iterations() > 1) state.counters["faults/frame"] = double(faults) / double(state.iterations() - 1);
  Label(state, f, "ours, " + std::to_string(helpers) + " helpers");
}

void BM_OpenCv(benchmark::State& state) {
  const FrameKind& f = kFrames[state.range(0)];
  cv::setNumThreads(int(state.range(1)));
  const bool wide = f.bits > 8;
  cv::Mat raw;
  if (wide) raw = cv::Mat(f.height, f.width, CV_16UC1, Mosaic<uint16_t>(f).data()).clone();
  else raw = cv::Mat(f.height, f.width, CV_8UC1, Mosaic<uint8_t>(f).data()).clone();
  const cv::Matx33f m(1.3f, -0.2f, -0.1f, -0.1f, 1.2f, -0.1f, 0.0f, -0.3f, 1.3f);
  cv::Mat lut(1, 256, CV_8UC1);
  for (int i = 0; i < 256; ++i) lut.at<uint8_t>(i) = uint8_t(255.0 * std::pow(i / 255.0, 1 / 1.1));
  cv::Mat bgr, mixed, narrow, result;
  for (auto _ : state) {
    cv::cvtColor(raw, bgr, cv::COLOR_BayerRG2BGR);
    if (wide) {
      cv::transform(bgr, mixed, m);
      mixed.convertTo(narrow, CV_8U, 1.0 / 16);
    } else {
      cv::transform(bgr, narrow, m);
    }
    cv::LUT(narrow, lut, result);
    benchmark::DoNotOptimize(result.data);
  }
  Label(state, f, "OpenCV cvtColor+transform+LUT, " + std::to_string(state.range(1)) + " threads");
}

// The floor: every input byte read and every output byte written once.
void BM_Memcpy(benchmark::State& state) {
  const FrameKind& f = kFrames[state.range(0)];
  const size_t bytes = size_t(f.width) * size_t(f.height) * (f.bits > 8 ? 2 : 1) + OutputBytes(f);
  std::vector<uint8_t> a(bytes, 1), b(bytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
  }
  Label(state, f, "memcpy of the frame's input and output bytes");
}

// A monochrome camera's 3840 x 2160 RAW8 frame into a 24-bit picture (the recording
// road of mono cameras) through PL_ProcessMono, with nothing else active: the grey
// expansion's vector form and, as before it, its plain form; next to OpenCV's
// cvtColor GRAY2BGR of the same frame and memcpy of the frame's input and output bytes.
constexpr FrameKind kMonoFrame = {3840, 2160, 0, 8};

void BM_MonoExpansion(benchmark::State& state) {
  const FrameKind& f = kMonoFrame;
  const bool vector_form = state.range(0) != 0;
  testing::CallbackRecorder rec;
  ModelRecord model = testing::MonoModel();
  model.maxwidth = uint32_t(f.width);
  model.maxheight = uint32_t(f.height);
  testing::PipelinePtr p(PL_New(testing::MakeRecord(model, rec, f.width, f.height, f.format)));
  // The library's load step turns the vector forms on; this program has no load step.
  p->UseSimd = vector_form ? 1 : 0;
  const std::vector<uint8_t> source = Mosaic<uint8_t>(f);
  std::vector<uint8_t> raw(source.size()), out(OutputBytes(f));
  long faults = 0;
  bool first = true;
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(raw.data(), source.data(), raw.size());
    state.ResumeTiming();
    const long before = MinorFaults();
    PL_ProcessMono(p.get(), raw.data(), out.data(), nullptr, nullptr, 0, false, nullptr);
    if (!first) faults += MinorFaults() - before;
    first = false;
    benchmark::DoNotOptimize(out.data());
  }
  if (state.iterations() > 1) state.counters["faults/frame"] = double(faults) / double(state.iterations() - 1);
  Label(state, f, vector_form ? "mono to 24 bits, ours (vector form)" : "mono to 24 bits, ours (plain form)");
}

void BM_MonoExpansionOpenCv(benchmark::State& state) {
  const FrameKind& f = kMonoFrame;
  cv::setNumThreads(1);
  const cv::Mat grey = cv::Mat(f.height, f.width, CV_8UC1, Mosaic<uint8_t>(f).data()).clone();
  cv::Mat bgr;
  for (auto _ : state) {
    cv::cvtColor(grey, bgr, cv::COLOR_GRAY2BGR);
    benchmark::DoNotOptimize(bgr.data);
  }
  Label(state, f, "mono to 24 bits, OpenCV cvtColor GRAY2BGR, 1 thread");
}

void BM_MonoExpansionMemcpy(benchmark::State& state) {
  const FrameKind& f = kMonoFrame;
  const size_t bytes = size_t(f.width) * size_t(f.height) + OutputBytes(f);
  std::vector<uint8_t> a(bytes, 1), b(bytes);
  for (auto _ : state) {
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
  }
  Label(state, f, "mono to 24 bits, memcpy of the frame's input and output bytes");
}

// Processor counts 2, 4 and 8 give 0, 1 and 3 helpers.
BENCHMARK(BM_FramePath)->ArgsProduct({{0, 1}, {2, 4, 8}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCv)->ArgsProduct({{0, 1}, {1, 4}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memcpy)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MonoExpansion)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MonoExpansionOpenCv)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MonoExpansionMemcpy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
