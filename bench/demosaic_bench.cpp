// Our demosaics next to their peers on the same synthetic frames, single-threaded, in
// one run: bilinear, gradient (VNG) and edge-directed next to OpenCV's Bayer
// conversions (bilinear, VNG, edge-aware), homogeneity-directed next to LibRaw's AHD
// (dcraw_process at the AHD quality on the same mosaic), and memcpy of the output's
// bytes as the ceiling. Every iteration runs ours and the peer on the same frame; the
// time column is ours, the counters give our and the peer's milliseconds and frames per
// second and the ratio ours / peer (below 1: ours is faster).
#include <benchmark/benchmark.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include <libraw/libraw.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "base/log/trace_log.h"
#include "kernels/bayer_arrangement.h"
#include "kernels/demosaic_ahd.h"
#include "kernels/demosaic_bilinear.h"
#include "kernels/demosaic_edge.h"
#include "kernels/demosaic_vng.h"

namespace {

struct FrameSize {
  int width, height, bits;
};
constexpr FrameSize kFrames[] = {{1920, 1080, 8}, {3840, 2160, 12}, {5440, 3648, 16}};

std::string Label(const FrameSize& f) {
  return std::to_string(f.width) + "x" + std::to_string(f.height) + " RAW" + std::to_string(f.bits);
}

// A smooth scene with edges and noise, so the adaptive methods take varied branches;
// samples of `bits` bits.
std::vector<uint16_t> SyntheticRaw(const FrameSize& f) {
  std::vector<uint16_t> raw(size_t(f.width) * f.height);
  std::mt19937 rng(42);
  const int max = (1 << f.bits) - 1;
  std::uniform_int_distribution<int> noise(-max / 64, max / 64);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x) {
      int v = (x * max / f.width + y * max / f.height) / 2;
      if (((x / 97) + (y / 61)) % 2) v = max - v;
      raw[size_t(y) * f.width + x] = uint16_t(std::clamp(v + noise(rng), 0, max));
    }
  return raw;
}

enum class Method { kBilinear, kVng, kEdge, kAhd };

// One of our demosaics on one frame, with its buffers, in the pipeline's setting
// (RGGB, B, G, R output, 3 samples per pixel, the library's SIMD switch on).
class OurDemosaic {
 public:
  OurDemosaic(const FrameSize& f, const std::vector<uint16_t>& raw) : f_(f) {
    ostrel::g_private_flag |= ostrel::kFlagUseSimd;
    if (f.bits == 8) {
      raw8_.assign(raw.begin(), raw.end());
      out8_.resize(ostrel::DemosaicOutStride8(f.width, 3) * f.height);
      a8_ = Args<uint8_t>(raw8_.data(), out8_.data(), ostrel::DemosaicOutStride8(f.width, 3));
      ahd8_.SetLargestFrame(f.width, f.height);
    } else {
      raw16_ = raw;
      out16_.resize(ostrel::DemosaicOutStride16(f.width, 3) * f.height);
      a16_ = Args<uint16_t>(raw16_.data(), out16_.data(), ostrel::DemosaicOutStride16(f.width, 3));
      ahd16_.SetLargestFrame(f.width, f.height);
    }
  }

  void Run(Method m) {
    if (f_.bits == 8) {
      switch (m) {
        case Method::kBilinear: ostrel::DemosaicBilinear(a8_); break;
        case Method::kVng: ostrel::DemosaicVng(a8_); break;
        case Method::kEdge: ostrel::DemosaicEdge(a8_); break;
        case Method::kAhd: ostrel::DemosaicAhd(a8_, true, ahd8_); break;
      }
      benchmark::DoNotOptimize(out8_.data());
    } else {
      switch (m) {
        case Method::kBilinear: ostrel::DemosaicBilinear16(a16_); break;
        case Method::kVng: ostrel::DemosaicVng16(a16_); break;
        case Method::kEdge: ostrel::DemosaicEdge16(a16_); break;
        case Method::kAhd: ostrel::DemosaicAhd16(a16_, true, ahd16_); break;
      }
      benchmark::DoNotOptimize(out16_.data());
    }
  }

 private:
  template <typename T>
  ostrel::DemosaicArgs<T> Args(const T* raw, T* out, size_t stride) const {
    ostrel::DemosaicArgs<T> a;
    a.raw = raw;
    a.raw_stride = size_t(f_.width);
    a.out = out;
    a.out_stride = stride;
    a.width = f_.width;
    a.height = f_.height;
    a.bayer_index = 1;  // RGGB
    a.arrangement = ostrel::kArrangementBgr.data();
    a.bit_depth = uint8_t(f_.bits);
    a.out_channels = 3;
    a.upside_down = true;
    return a;
  }

  FrameSize f_;
  std::vector<uint8_t> raw8_, out8_;
  std::vector<uint16_t> raw16_, out16_;
  ostrel::DemosaicArgs8 a8_;
  ostrel::DemosaicArgs16 a16_;
  ostrel::AhdWorkBuffers8 ahd8_;
  ostrel::AhdWorkBuffers16 ahd16_;
};

// OpenCV's conversion `code` on the frame. Its VNG takes 8-bit frames only: deeper
// frames are narrowed to 8 bits first (outside the timing), and `note` says so.
class OpenCvDemosaic {
 public:
  OpenCvDemosaic(const FrameSize& f, const std::vector<uint16_t>& raw, int code, bool eight_bit_only)
      : code_(code) {
    cv::setNumThreads(1);
    const cv::Mat wide(f.height, f.width, CV_16UC1, const_cast<uint16_t*>(raw.data()));
    if (f.bits == 8) wide.convertTo(src_, CV_8U);
    else if (eight_bit_only) {
      wide.convertTo(src_, CV_8U, 1.0 / (1 << (f.bits - 8)));
      note = " (OpenCV: 8-bit only, run on the frame narrowed to 8 bits)";
    } else src_ = wide.clone();
    cv::cvtColor(src_, dst_, code_);  // allocates the output once
  }
  void Run() {
    cv::cvtColor(src_, dst_, code_);
    benchmark::DoNotOptimize(dst_.data);
  }
  std::string note;

 private:
  int code_;
  cv::Mat src_, dst_;
};

// LibRaw's AHD on the same mosaic (RGGB, `bits` significant bits), one thread. The
// mosaic is unpacked once; each dcraw_process() with the AHD quality starts again from
// it and, besides the interpolation, scales the samples and converts the colours, as a
// raw converter does.
class LibRawAhd {
 public:
  LibRawAhd(const FrameSize& f, const std::vector<uint16_t>& raw) : bytes_(raw.size() * 2) {
    omp_set_num_threads(1);
    std::memcpy(bytes_.data(), raw.data(), bytes_.size());
    ok_ = lr_.open_bayer(bytes_.data(), unsigned(bytes_.size()), ushort(f.width), ushort(f.height), 0,
                         0, 0, 0, 0, LIBRAW_OPENBAYER_RGGB, unsigned(16 - f.bits), 0, 0) ==
          LIBRAW_SUCCESS;
    lr_.imgdata.params.user_qual = 3;  // AHD
    lr_.imgdata.params.output_bps = 16;
    ok_ = ok_ && lr_.unpack() == LIBRAW_SUCCESS;
  }
  bool ok() const { return ok_; }
  void Run() { ok_ = ok_ && lr_.dcraw_process() == LIBRAW_SUCCESS; }

 private:
  std::vector<unsigned char> bytes_;
  LibRaw lr_;
  bool ok_ = false;
};

double Seconds(const std::function<void()>& run) {
  const auto t0 = std::chrono::steady_clock::now();
  run();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Ours and the peer alternately on the same frame; the iteration time is ours.
void Report(benchmark::State& state, const FrameSize& f, double ours, double peer, const std::string& note) {
  const double n = double(state.iterations());
  state.counters["ours_ms"] = 1e3 * ours / n;
  state.counters["peer_ms"] = 1e3 * peer / n;
  state.counters["ours_fps"] = n / ours;
  state.counters["peer_fps"] = n / peer;
  state.counters["ratio"] = ours / peer;
  state.SetItemsProcessed(state.iterations() * int64_t(f.width) * f.height);
  state.SetLabel(Label(f) + note);
}

void PairWithOpenCv(benchmark::State& state, Method m, int code, bool eight_bit_only) {
  const FrameSize f = kFrames[state.range(0)];
  const auto raw = SyntheticRaw(f);
  OurDemosaic ours(f, raw);
  OpenCvDemosaic peer(f, raw, code, eight_bit_only);
  double ours_s = 0, peer_s = 0;
  for (auto _ : state) {
    const double t = Seconds([&] { ours.Run(m); });
    state.SetIterationTime(t);
    ours_s += t;
    peer_s += Seconds([&] { peer.Run(); });
  }
  Report(state, f, ours_s, peer_s, peer.note);
}

void BM_Bilinear_vs_OpenCv(benchmark::State& s) {
  PairWithOpenCv(s, Method::kBilinear, cv::COLOR_BayerBG2BGR, false);
}
void BM_Vng_vs_OpenCvVng(benchmark::State& s) {
  PairWithOpenCv(s, Method::kVng, cv::COLOR_BayerBG2BGR_VNG, true);
}
void BM_Edge_vs_OpenCvEa(benchmark::State& s) {
  PairWithOpenCv(s, Method::kEdge, cv::COLOR_BayerBG2BGR_EA, false);
}

// Homogeneity-directed next to LibRaw's AHD; also our bilinear on the frame, for the
// ratio `x_bilinear` (how many bilinear frames one homogeneity-directed frame costs).
void BM_Ahd_vs_LibRawAhd(benchmark::State& state) {
  const FrameSize f = kFrames[state.range(0)];
  const auto raw = SyntheticRaw(f);
  OurDemosaic ours(f, raw);
  LibRawAhd peer(f, raw);
  if (!peer.ok()) {
    state.SkipWithError("LibRaw did not open the mosaic");
    return;
  }
  // One untimed frame each first: our work buffers and LibRaw's images are allocated
  // on the first frame only.
  ours.Run(Method::kAhd);
  peer.Run();
  double ours_s = 0, peer_s = 0, bilinear_s = 0;
  for (auto _ : state) {
    const double t = Seconds([&] { ours.Run(Method::kAhd); });
    state.SetIterationTime(t);
    ours_s += t;
    bilinear_s += Seconds([&] { ours.Run(Method::kBilinear); });
    peer_s += Seconds([&] { peer.Run(); });
  }
  if (!peer.ok()) {
    state.SkipWithError("LibRaw failed to process the mosaic");
    return;
  }
  Report(state, f, ours_s, peer_s, " (peer: LibRaw dcraw_process, AHD)");
  state.counters["x_bilinear"] = ours_s / bilinear_s;
}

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
  state.SetLabel(Label(f) + " output bytes");
}

#define FRAMES DenseRange(0, 2)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_Bilinear_vs_OpenCv)->FRAMES->UseManualTime();
BENCHMARK(BM_Vng_vs_OpenCvVng)->FRAMES->UseManualTime();
BENCHMARK(BM_Edge_vs_OpenCvEa)->FRAMES->UseManualTime();
BENCHMARK(BM_Ahd_vs_LibRawAhd)->FRAMES->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_Memcpy)->FRAMES;

}  // namespace

BENCHMARK_MAIN();
