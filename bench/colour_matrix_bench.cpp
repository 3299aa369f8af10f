// The colour matrix run (matrix, then output table) in each of its forms on a band of
// eight rows that stays in the level-2 cache, next to OpenCV's transform followed by
// its table lookup on the 8-bit rows (floating-point matrix, rounded: the same work,
// not the same bytes) and memcpy of the output bytes as the floor. The column ns_px
// gives nanoseconds per pixel. Rows of 16 bits at a 16-bit top run the plain form in
// every form: this matrix's row sums times 65535 pass 2^31.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#ifdef OSTREL_BENCH_WITH_OPENCV
#include <opencv2/core.hpp>
#endif

#include "kernels/colour_matrix_rows.h"
#include "kernels/cpu_dispatch.h"

namespace {

constexpr int kRows = 8;

struct RunKind {
  const char* name;
  int in_bytes, out_bytes;
  int32_t pixels;
  int32_t channels;
  uint32_t top;
  bool table;
};
constexpr RunKind kKinds[] = {
    {"16->8 bit, 12-bit top, 3 samples, table", 2, 1, 3840, 3, 4095, true},
    {"16->8 bit, 12-bit top, 4 samples, table", 2, 1, 3840, 4, 4095, true},
    {"16->16 bit, 12-bit top, 3 samples, table", 2, 2, 3840, 3, 4095, true},
    {"16->16 bit, 12-bit top, 3 samples, no table", 2, 2, 3840, 3, 4095, false},
    // Row sums of this matrix times 65535 pass 2^31: the plain form runs in every form.
    {"16->16 bit, 16-bit top, 3 samples, no table", 2, 2, 3840, 3, 65535, false},
    {"8->8 bit, 3 samples, table", 1, 1, 1920, 3, 255, true},
    {"8->8 bit, 4 samples, table", 1, 1, 1920, 4, 255, true},
};

// A colour-correcting matrix with a saturation boost, in 2^-14 units.
constexpr int32_t kMatrix[9] = {26214, -6554, -3276, -4915, 24576, -3277, -1638, -9830, 27852};

// Samples of a smooth scene with noise within top; a gamma-like table.
struct Band {
  explicit Band(const RunKind& k) : kind(k) {
    const size_t samples = size_t(k.pixels) * size_t(k.channels) * kRows;
    std::mt19937 rng(7);
    std::normal_distribution<double> noise(0, k.top / 40.0);
    src16.resize(samples);
    for (size_t i = 0; i < samples; ++i) {
      const double v = double(i % 997) / 997 * k.top + noise(rng);
      src16[i] = uint16_t(v < 0 ? 0 : v > k.top ? k.top : v);
    }
    src8.assign(src16.begin(), src16.end());
    dst8.resize(samples);
    dst16.resize(samples);
    table8.resize(size_t(k.top) + 1);
    table16.resize(size_t(k.top) + 1);
    for (uint32_t j = 0; j <= k.top; ++j) {
      const double x = double(j) / k.top;
      table16[j] = uint16_t(65535 * x * (2 - x));
      table8[j] = uint8_t(255 * x * (2 - x));
    }
  }

  template <typename In, typename Out>
  ostrel::MatrixRun<In, Out> Run(const In* src, Out* dst, const Out* table, int row) const {
    ostrel::MatrixRun<In, Out> a;
    const size_t offset = size_t(row) * size_t(kind.pixels) * size_t(kind.channels);
    a.src = src + offset;
    a.dst = dst + offset;
    a.pixels = kind.pixels;
    a.channels = kind.channels;
    a.q = kMatrix;
    a.top = kind.top;
    a.table = kind.table ? table : nullptr;
    return a;
  }

  // One pass of the form over the band, row by row.
  void Pass(const ostrel::MatrixRunForms& f) {
    for (int row = 0; row < kRows; ++row) {
      if (kind.in_bytes == 1) f.narrow(Run(src8.data(), dst8.data(), table8.data(), row));
      else if (kind.out_bytes == 1) f.wide_to_narrow(Run(src16.data(), dst8.data(), table8.data(), row));
      else f.wide(Run(src16.data(), dst16.data(), table16.data(), row));
    }
  }
  size_t OutBytes() const { return size_t(kind.pixels) * size_t(kind.channels) * kRows * size_t(kind.out_bytes); }

  RunKind kind;
  std::vector<uint16_t> src16;
  std::vector<uint8_t> src8, dst8, table8;
  std::vector<uint16_t> dst16, table16;
};

void PerPixel(benchmark::State& state, const RunKind& k) {
  const double pixels = double(k.pixels) * kRows;
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(pixels));
  // Seconds per 10^-9 pixel: nanoseconds per pixel.
  state.counters["ns_px"] =
      benchmark::Counter(pixels * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(k.name);
}

void Form(benchmark::State& state) {
  const RunKind& k = kKinds[state.range(0)];
  const auto level = static_cast<ostrel::SimdLevel>(state.range(1));
  if (!ostrel::CpuSupportsSimdLevel(level)) {
    state.SkipWithError("this processor lacks the form");
    return;
  }
  Band band(k);
  const ostrel::MatrixRunForms& forms = ostrel::MatrixRunFormsFor(level);
  for (auto _ : state) {
    band.Pass(forms);
    benchmark::DoNotOptimize(band.dst8.data());
    benchmark::DoNotOptimize(band.dst16.data());
    benchmark::ClobberMemory();
  }
  PerPixel(state, k);
  state.SetLabel(std::string(k.name) + ", " + ostrel::SimdLevelName(level) + " form");
}

// In pieces of 4 KiB: on this machine's virtual processors glibc takes non-temporal
// stores for copies from about 12 KiB, which go to memory and would be measured
// instead of the cached copy.
void Memcpy(benchmark::State& state) {
  const RunKind& k = kKinds[state.range(0)];
  Band band(k);
  const size_t bytes = band.OutBytes();
  constexpr size_t kPiece = 4096;
  std::vector<uint8_t> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    for (size_t at = 0; at < bytes; at += kPiece)
      std::memcpy(to.data() + at, from.data() + at, std::min(kPiece, bytes - at));
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  PerPixel(state, k);
}

#ifdef OSTREL_BENCH_WITH_OPENCV
// cv::transform with the matrix in floating point, then cv::LUT, on the 8-bit band.
void CvTransformLut(benchmark::State& state) {
  const RunKind& k = kKinds[state.range(0)];
  Band band(k);
  cv::setNumThreads(1);
  const int type = k.channels == 3 ? CV_8UC3 : CV_8UC4;
  const cv::Mat src(kRows, k.pixels, type, band.src8.data());
  cv::Mat dst(kRows, k.pixels, type, band.dst8.data());
  cv::Mat m(3, k.channels, CV_32F, cv::Scalar(0));
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m.at<float>(r, c) = float(kMatrix[3 * r + c]) / 16384.0f;
  if (k.channels == 4) m.push_back(cv::Mat(1, 4, CV_32F, cv::Scalar(0)));
  m.at<float>(m.rows - 1, m.cols - 1) += k.channels == 4 ? 1.0f : 0.0f;
  const cv::Mat lut(1, 256, CV_8U, band.table8.data());
  cv::Mat mixed;
  for (auto _ : state) {
    cv::transform(src, mixed, m);
    cv::LUT(mixed, lut, dst);
    benchmark::DoNotOptimize(dst.data);
  }
  PerPixel(state, k);
  state.SetLabel(std::string(k.name) + ", OpenCV transform + LUT");
}
#endif

void Kinds(benchmark::internal::Benchmark* b) {
  for (int k = 0; k < int(std::size(kKinds)); ++k) b->Args({k});
}
void KindsAndForms(benchmark::internal::Benchmark* b) {
  for (int k = 0; k < int(std::size(kKinds)); ++k)
    for (int level = 0; level <= 2; ++level) b->Args({k, level});
}

BENCHMARK(Form)->Apply(KindsAndForms);
BENCHMARK(Memcpy)->Apply(Kinds);
#ifdef OSTREL_BENCH_WITH_OPENCV
BENCHMARK(CvTransformLut)->Arg(5)->Arg(6);
#endif

}  // namespace

BENCHMARK_MAIN();
