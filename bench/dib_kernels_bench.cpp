// The Dib toolkit's pixel kernels next to their OpenCV peers, in one run on the
// same 4096 x 3072 pictures (8-bit grey and 24-bit). Our routines work in place, so
// each iteration first restores the picture (outside the timing); OpenCV writes a
// second matrix. Figures are reported, never asserted.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <string>

#include "dib_in_place.h"
#include "imaging/dib_equalize.h"
#include "imaging/dib_filters.h"
#include "imaging/dib_fixtures.h"
#include "imaging/dib_geometry.h"
#include "imaging/dib_morphology.h"

namespace {

using namespace kestrix;

// Builds one test picture per bit depth on first use and keeps it for the whole run. Benchmarks of
// our routines work on writable clones of it and the peers read a cloned matrix, so no benchmark
// changes the input of the next. The registrations at the end supply the bit depth, and for the
// median the window, which the functions read back through the state's ranges. A change of this
// size also needs a new output size in the rotation peer, where it is written as plain numbers.
constexpr int kWidth = 4096, kHeight = 3072;

// A smooth pattern with noise, so that filters, ranks and histograms see varied values.
const Dib& Source(int bits) {
  // The library may call a benchmark function several times while it settles the iteration count.
  // Static pictures are filled just once, and before the timed loop starts.
  static Dib grey, colour, nibbles;
  // Any depth other than 8 or 24 lands in the 4-bit slot, so a new depth needs its own variable
  // here.
  Dib& dib = bits == 8 ? grey : bits == 24 ? colour : nibbles;
  if (!dib) {
    dib = fixtures::Blank(kWidth, kHeight, bits);
    fixtures::Noise(dib, 1234);
    // A 4-bit picture packs two pixels into each byte, so the bytewise gradient is left out and
    // its noise stays as it is.
    if (bits != 4) {
      uint8_t* p = DibGetBits(dib);
      const size_t stride = DibStride(dib);
      // The sum wraps at 256: at x = 4095, y = 3071 the gradient is 585 + 614 = 1199, stored as
      // 175 before the noise of 0 to 31 is added. x counts bytes, not pixels, so the three samples
      // of a 24-bit pixel get nearly the same gradient value.
      for (size_t y = 0; y < size_t(kHeight); ++y)
        for (size_t x = 0; x < stride; ++x) p[y * stride + x] = uint8_t((x / 7 + y / 5) + (p[y * stride + x] & 31));
    }
    fixtures::GreyRamp(dib);
  }
  return dib;
}

// Wraps the Dib's own memory without copying, so the Dib must outlive the matrix, and writing to
// the matrix would write to the Dib. Only 8-bit and 24-bit pictures fit, since everything but 8 is
// described as three bytes per pixel.
cv::Mat AsMat(const Dib& dib) {
  return cv::Mat(int(dib.height()), int(dib.width()), dib.bitCount() == 8 ? CV_8UC1 : CV_8UC3,
                 const_cast<uint8_t*>(DibGetBits(dib)), DibStride(dib));
}

// Runs `op` on a fresh copy of the picture each iteration.
template <typename Op>
void RunOurs(benchmark::State& state, int bits, const char* label, Op op) {
  bench::TimeInPlace(state, Source(bits), op);
  state.SetLabel(std::string("ours ") + label + (bits == 8 ? " grey" : bits == 24 ? " 24-bit" : " 4-bit"));
}

template <typename Op>
void RunPeer(benchmark::State& state, int bits, const char* label, Op op) {
  cv::setNumThreads(1);  // our routines are single-threaded too
  // Cloned once, before the loop: the operations write to `out` and leave `in` alone, so nothing
  // has to be restored between iterations. `out` is allocated by the first iteration and reused
  // while its size and type stay the same.
  const cv::Mat in = AsMat(Source(bits)).clone();
  cv::Mat out;
  for (auto _ : state) {
    op(in, out);
    benchmark::DoNotOptimize(out.data);
  }
  state.SetLabel(std::string("OpenCV ") + label + (bits == 8 ? " grey" : " 24-bit"));
}

// Reads the first registered argument. Benchmarks registered without arguments must not call it,
// which is why they pass a literal 8.
int Bits(const benchmark::State& state) { return int(state.range(0)); }

void BM_Convolve_Gauss3(benchmark::State& s) {
  RunOurs(s, Bits(s), "DibConvolve gauss 3x3",
          [](Dib& d) { return DibConvolve(d, *FindBuiltInKernel("gauss 3x3"), 1, 10); });
}
void BM_Peer_Filter2D_Gauss3(benchmark::State& s) {
  // The weights add up to 16, so dividing by 16 keeps flat areas unchanged: nine samples of 100
  // give 1600 / 16 = 100.
  const cv::Mat k = (cv::Mat_<float>(3, 3) << 1, 2, 1, 2, 4, 2, 1, 2, 1) / 16.0f;
  RunPeer(s, Bits(s), "filter2D gauss 3x3", [&](const cv::Mat& in, cv::Mat& out) { cv::filter2D(in, out, -1, k); });
}

void BM_RankFilter_Median(benchmark::State& s) {
  // The second registered argument. The label knows two sizes only, and any window other than 3 is
  // reported as 5.
  const int window = int(s.range(1));
  RunOurs(s, Bits(s), window == 3 ? "DibRankFilter median 3" : "DibRankFilter median 5",
          [window](Dib& d) { return DibRankFilter(d, window, 1, 50); });
}
void BM_Peer_MedianBlur(benchmark::State& s) {
  const int window = int(s.range(1));
  RunPeer(s, Bits(s), window == 3 ? "medianBlur 3" : "medianBlur 5",
          [window](const cv::Mat& in, cv::Mat& out) { cv::medianBlur(in, out, window); });
}

void BM_ErodeGrey_Circle5(benchmark::State& s) {
  const FilterKernel& e = *FindBuiltInKernel("Circle 5x5");
  RunOurs(s, 8, "DibErodeGrey Circle 5x5", [&](Dib& d) { return DibErodeGrey(d, e.points, e.count, 1); });
}
void BM_Peer_Erode_Circle5(benchmark::State& s) {
  cv::Mat element = cv::Mat::ones(5, 5, CV_8U);
  // Clearing the four corners of the 5 x 5 square leaves 21 active points.
  for (int y : {0, 4})
    for (int x : {0, 4}) element.at<uint8_t>(y, x) = 0;
  RunPeer(s, 8, "erode circle 5x5", [&](const cv::Mat& in, cv::Mat& out) { cv::erode(in, out, element); });
}

void BM_Equalize(benchmark::State& s) { RunOurs(s, 8, "DibEqualize", [](Dib& d) { return DibEqualize(d); }); }
void BM_Peer_EqualizeHist(benchmark::State& s) {
  RunPeer(s, 8, "equalizeHist", [](const cv::Mat& in, cv::Mat& out) { cv::equalizeHist(in, out); });
}

void BM_EdgeSobel(benchmark::State& s) { RunOurs(s, Bits(s), "DibEdgeSobel", [](Dib& d) { return DibEdgeSobel(d); }); }
void BM_Peer_SobelMagnitude(benchmark::State& s) {
  cv::Mat gx, gy;  // kept across iterations, as the peer's output is
  // Derivatives are kept as floats because cv::magnitude needs floating-point input and because
  // they are signed: on 8-bit samples a 3 x 3 Sobel reaches 4 * 255 = 1020 either way, which 8
  // bits would clip.
  RunPeer(s, Bits(s), "Sobel x 2 + magnitude", [&](const cv::Mat& in, cv::Mat& out) {
    cv::Sobel(in, gx, CV_32F, 1, 0);
    cv::Sobel(in, gy, CV_32F, 0, 1);
    cv::magnitude(gx, gy, out);
  });
}

void BM_Distance(benchmark::State& s) { RunOurs(s, 8, "DibDistance", [](Dib& d) { return DibDistance(d, 50); }); }
void BM_Peer_DistanceTransform(benchmark::State& s) {
  RunPeer(s, 8, "threshold + distanceTransform", [](const cv::Mat& in, cv::Mat& out) {
    cv::Mat binary;
    // Samples above 127 become 255 and the rest 0, so 127 itself is background. The transform then
    // gives each nonzero pixel its distance to the nearest zero pixel. `binary` is local, so its
    // allocation counts in every iteration.
    cv::threshold(in, binary, 127, 255, cv::THRESH_BINARY);
    cv::distanceTransform(binary, out, cv::DIST_L2, cv::DIST_MASK_PRECISE);
  });
}

void BM_Rotate30(benchmark::State& s) {
  const Dib& source = Source(Bits(s));
  for (auto _ : s) {
    s.PauseTiming();
    // A new clone per iteration, made while the timer is paused, gives every rotation the
    // unrotated picture. Its release at the end of the loop body falls inside the timing.
    Dib work = source.clone();
    s.ResumeTiming();
    benchmark::DoNotOptimize(DibRotate(work, 30.0f, 0));
  }
  s.SetLabel(std::string("ours DibRotate 30 bilinear") + (Bits(s) == 8 ? " grey" : " 24-bit"));
}
void BM_Peer_WarpAffine30(benchmark::State& s) {
  RunPeer(s, Bits(s), "warpAffine 30 bilinear", [](const cv::Mat& in, cv::Mat& out) {
    const cv::Mat m = cv::getRotationMatrix2D(cv::Point2f(in.cols / 2.0f, in.rows / 2.0f), -30.0, 1.0);
    // The output is the bounding box of the turned picture: 4096 * cos 30 + 3072 * sin 30 = 5083
    // wide and 3072 * cos 30 + 4096 * sin 30 = 4708 high, rounded down. Pixels that the source
    // does not cover are filled with 255.
    cv::warpAffine(in, out, m, cv::Size(5083, 4708), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(255));
  });
}

// Enlarging a 4-bit picture by 1.5 through the bicubic sampler; the peer resizes the
// same picture expanded to 24 bits.
void BM_Scale4BitBicubic(benchmark::State& s) {
  const Dib& source = Source(4);
  for (auto _ : s) {
    s.PauseTiming();
    Dib work = source.clone();
    s.ResumeTiming();
    // The target is 3072 x 2304. Multiplying before dividing keeps the integer arithmetic exact,
    // and the peer uses the same expressions so that both produce the same size.
    benchmark::DoNotOptimize(DibScale(work, kWidth * 3 / 4, kHeight * 3 / 4, 2));
  }
  s.SetLabel("ours DibScale 4-bit bicubic 0.75");
}
void BM_Peer_ResizeCubic(benchmark::State& s) {
  static Dib expanded;
  if (!expanded) {
    // The conversion works on a clone, because the shared 4-bit picture must keep its depth for
    // our own scaling benchmark.
    expanded = Source(4).clone();
    DibConvertBitCount(expanded, 24);
  }
  // RunPeer takes its input straight from Source, which has no expanded picture, so this benchmark
  // repeats the thread limit and the loop itself.
  cv::setNumThreads(1);
  const cv::Mat in = AsMat(expanded).clone();
  cv::Mat out;
  for (auto _ : s) {
    cv::resize(in, out, cv::Size(kWidth * 3 / 4, kHeight * 3 / 4), 0, 0, cv::INTER_CUBIC);
    benchmark::DoNotOptimize(out.data);
  }
  s.SetLabel("OpenCV resize cubic 0.75 on the 24-bit expansion");
}

}  // namespace

BENCHMARK(BM_Convolve_Gauss3)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_Filter2D_Gauss3)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
// Each pair is bit depth, then window. The peer below needs the same list for every row of ours to
// have a counterpart.
BENCHMARK(BM_RankFilter_Median)->Args({8, 3})->Args({8, 5})->Args({24, 3})->Args({24, 5})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_MedianBlur)->Args({8, 3})->Args({8, 5})->Args({24, 3})->Args({24, 5})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ErodeGrey_Circle5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_Erode_Circle5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Equalize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_EqualizeHist)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EdgeSobel)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_SobelMagnitude)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Distance)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_DistanceTransform)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rotate30)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_WarpAffine30)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Scale4BitBicubic)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peer_ResizeCubic)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
