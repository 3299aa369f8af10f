// The image view's corrections, the strided resize and the raw demosaic on 4096 x 3072
// pictures, each next to the OpenCV calls it stands on, in the same run on the same
// input. Goal for every pair: pixwork within 1.2 x the peer's time (reported, not
// asserted). The corrections run in place again and again: their cost does not depend
// on what the previous round left.
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>
#include <random>
#include <string>
#include <vector>

#include "ostrel.h"
#include "bench_picture.h"
#include "pixwork/pixwork.h"

namespace {

constexpr int kWidth = bench::kPictureWidth, kHeight = bench::kPictureHeight;
using bench::Picture;

// The shared test picture with noise of +-4 levels.
Picture& PictureOf(uint16_t bitCount) { return bench::PictureOf(bitCount, 4); }

// The calls run one after another and throughput is reported in pixels. The product starts in 64
// bits because at 4096 x 3072 a 32-bit int would overflow after 170 iterations.
void Run(benchmark::State& state, const std::function<void()>& call) {
  for (auto _ : state) call();
  state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

// ---- Peers: the OpenCV calls each correction stands on -------------------------------

void WienerPeer(const cv::Mat& picture) {
  // Adaptive smoothing over 5 x 5 windows: each sample is moved towards its local mean, strongly
  // where the variance is near the noise level and little where it is far above. The result goes
  // to a local Mat, so the shared picture stays unchanged.
  cv::Mat f;
  picture.convertTo(f, CV_32F);
  cv::Mat mean, meanSquare;
  cv::boxFilter(f, mean, CV_32F, cv::Size(5, 5));
  cv::boxFilter(f.mul(f), meanSquare, CV_32F, cv::Size(5, 5));
  cv::Mat variance;
  cv::subtract(meanSquare, mean.mul(mean), variance);
  // The variance is computed as E[x²] - E[x]² in float, and rounding can push it slightly below
  // zero in flat areas.
  variance = cv::max(variance, 0.0);
  // The noise level is estimated as the mean of the local variances, one value per channel.
  const cv::Scalar noise = cv::mean(variance);
  cv::Mat gain, denominator, offset;
  cv::subtract(variance, noise, gain);
  gain = cv::max(gain, 0.0);
  cv::max(variance, noise, denominator);
  // The gain is max(variance - noise, 0) / max(variance, noise), which stays within 0..1. With
  // noise 10, a variance of 30 gives 20 / 30 = 0.67, and a variance of 4 gives 0, so that sample
  // becomes the local mean.
  cv::divide(gain, denominator, gain);
  cv::subtract(f, mean, offset);
  cv::multiply(gain, offset, offset);
  cv::Mat out;
  // Reuses f for the result, since the original samples are not needed once offset has been
  // formed.
  cv::add(mean, offset, f);
  f.convertTo(out, picture.depth());
  benchmark::DoNotOptimize(out.data);
}

void LaplacianPeer(const cv::Mat& picture) {
  // 16-bit samples need a float Laplacian: OpenCV has no 16-bit to 16-bit signed filter.
  const int depth = picture.depth() == CV_8U ? CV_16S : CV_32F;
  cv::Mat laplacian, wide, out;
  // Aperture 1 selects the 3 x 3 kernel with the four direct neighbours. For 8-bit input its
  // values lie within -1020..1020, so 16 signed bits hold both the response and the difference
  // formed below.
  cv::Laplacian(picture, laplacian, depth, 1);
  picture.convertTo(wide, depth);
  // Subtracting the response sharpens: a sample of 100 whose four neighbours are 90 has a
  // Laplacian of 360 - 400 = -40 and becomes 140. The conversion back to the picture's depth then
  // clips what falls outside the range.
  cv::subtract(wide, laplacian, wide);
  wide.convertTo(out, picture.depth());
  benchmark::DoNotOptimize(out.data);
}

// Blurs with a large sigma at reduced cost: the picture is shrunk by a power of two until the
// remaining sigma is at most 16, blurred there and enlarged again. Sigma 15 stays at full size, 80
// uses factor 8 (sigma 10), and 250 uses factor 16 (sigma 15.6).
cv::Mat PeerBlur(const cv::Mat& intensity, double sigma) {
  int factor = 1;
  while (sigma / factor > 16) factor *= 2;
  cv::Mat reduced, blurred;
  if (factor == 1) {
    // With an empty size OpenCV derives the kernel from sigma, so the cost grows with sigma. That
    // is why the larger ones take the reduced path.
    cv::GaussianBlur(intensity, blurred, cv::Size(), sigma);
    return blurred;
  }
  cv::resize(intensity, reduced, cv::Size(intensity.cols / factor, intensity.rows / factor), 0, 0,
             cv::INTER_AREA);
  cv::GaussianBlur(reduced, reduced, cv::Size(), sigma / factor);
  // Enlarges to the exact input size, not to the reduced size times factor, which can be smaller
  // after the integer division. The caller subtracts the result from a full-size picture, so the
  // sizes must agree.
  cv::resize(reduced, blurred, intensity.size(), 0, 0, cv::INTER_LINEAR);
  return blurred;
}

void RetinexPeer(const cv::Mat& picture) {
  cv::Mat colour, intensity;
  picture.convertTo(colour, CV_32F);
  // The intensity is the plain mean of the three channels, without luminance weights.
  cv::transform(colour, intensity, cv::Matx13f(1.f / 3, 1.f / 3, 1.f / 3));
  cv::Mat logIntensity, response = cv::Mat::zeros(intensity.size(), CV_32F);
  // The added 1 keeps the logarithm finite for black pixels. The blurred intensity gets the same
  // offset, so a flat area gives a response of about 0.
  cv::log(intensity + 1.f, logIntensity);
  // Sums the log ratio between each pixel and its surroundings at three scales, so both fine
  // detail and broad shading contribute. The sum is not divided by 3, as the stretch below
  // rescales it anyway.
  for (double sigma : {15.0, 80.0, 250.0}) {
    cv::Mat logBlurred;
    cv::log(PeerBlur(intensity, sigma) + 1.f, logBlurred);
    response += logIntensity - logBlurred;
  }
  double low = 0, high = 0;
  cv::minMaxLoc(response, &low, &high);
  const int bins[] = {4096};
  const float range[] = {float(low), float(high) + 1e-6f};
  const float* ranges[] = {range};
  const int channel = 0;
  cv::Mat histogram;
  cv::calcHist(&response, 1, &channel, cv::Mat(), histogram, 1, bins, ranges);
  cv::Mat stretched, factor;
  // Linear stretch that sends low to 0 and high to 255. With low = -2 and high = 3 the scale is 51
  // and the offset 102, so a response of 0 lands at 102.
  response.convertTo(stretched, CV_32F, 255.0 / (high - low), -low * 255.0 / (high - low));
  // The factor is new intensity over old, and the small offset avoids a division by zero on black.
  // The same factor is applied to the three channels, which keeps their ratios and with them the
  // hue.
  cv::divide(stretched, intensity + 1e-6f, factor);
  cv::Mat factors;
  cv::merge(std::vector<cv::Mat>{factor, factor, factor}, factors);
  cv::multiply(colour, factors, colour);
  cv::Mat out;
  colour.convertTo(out, picture.depth());
  benchmark::DoNotOptimize(out.data);
}

void DeinterlacePeer(cv::Mat& picture) {
  // Replaces the odd rows by the mean of the rows above and below. The even rows are only read, so
  // a repeated run gives the same picture. The last row of an even-height picture has no row below
  // it and is left alone.
  for (int y = 1; y + 1 < picture.rows; y += 2) {
    // A header onto the picture's own row. The output has the same size and type, so addWeighted
    // writes straight into the picture.
    cv::Mat row = picture.row(y);
    cv::addWeighted(picture.row(y - 1), 0.5, picture.row(y + 1), 0.5, 0, row);
  }
}

// ---- Registration ---------------------------------------------------------------------

void RegisterCorrections() {
  // Pairs a pixwork call with its peer. The peer receives a const Mat and must put its result
  // elsewhere.
  struct Correction {
    const char* name;
    int32_t (*call)(BITMAPINFOHEADER*);
    void (*peer)(const cv::Mat&);
  };
  const Correction corrections[] = {
      {"awf", pxop_awf, WienerPeer},
      {"laplaciansharp", pxop_laplaciansharp, LaplacianPeer},
      {"amsr", pxop_amsr, RetinexPeer},
  };
  for (const Correction& c : corrections)
    for (uint16_t bits : {uint16_t(24), uint16_t(48)}) {
      const std::string suffix = "/" + std::to_string(bits);
      // Both values are captured by copy: the loop variable refers to a local array that is gone
      // by the time the benchmarks run.
      benchmark::RegisterBenchmark((std::string("pixwork/") + c.name + suffix).c_str(),
                                   [c, bits](benchmark::State& s) {
                                     Picture& p = PictureOf(bits);
                                     Run(s, [&] { benchmark::DoNotOptimize(c.call(p.dib())); });
                                   })
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark((std::string("opencv/") + c.name + suffix).c_str(),
                                   [c, bits](benchmark::State& s) {
                                     Picture& p = PictureOf(bits);
                                     Run(s, [&] { c.peer(p.mat); });
                                   })
          ->Unit(benchmark::kMillisecond);
    }
  // Registered apart from the table above because this peer writes into the picture and so does
  // not match the table's const signature.
  for (uint16_t bits : {uint16_t(24), uint16_t(48)}) {
    const std::string suffix = "/" + std::to_string(bits);
    benchmark::RegisterBenchmark(("pixwork/deinterlace" + suffix).c_str(), [bits](benchmark::State&
                                                                                      s) {
      Picture& p = PictureOf(bits);
      Run(s, [&] { benchmark::DoNotOptimize(pxop_deinterlace(p.dib())); });
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("opencv/deinterlace" + suffix).c_str(), [bits](
                                                                              benchmark::State& s) {
      Picture& p = PictureOf(bits);
      Run(s, [&] { DeinterlacePeer(p.mat); });
    })->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("pixwork/decolor/24",
                               [](benchmark::State& s) {
                                 Picture& p = PictureOf(24);
                                 Run(s, [&] {
                                   int32_t code = 0;
                                   // The call returns a newly allocated bitmap that the caller
                                   // must free, so releasing it is part of the timed work. Without
                                   // it, every iteration would leak a whole picture.
                                   std::free(pxop_decolor(p.dib(), &code));
                                 });
                               })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  // 24 bits only, because cv::decolor takes 8-bit colour input. Two fixed iterations keep the slow
  // pair from being repeated until the library's minimum time is reached.
  benchmark::RegisterBenchmark("opencv/decolor/24",
                               [](benchmark::State& s) {
                                 Picture& p = PictureOf(24);
                                 Run(s, [&] {
                                   cv::Mat grey, boost;
                                   cv::decolor(p.mat, grey, boost);
                                 });
                               })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
}

// A 3000 x 2000 rectangle of the picture to half and to double its size.
void RegisterResize() {
  struct Case {
    const char* name;
    int width, height, mode, interpolation;
  };
  const Case cases[] = {{"area_1500x1000", 1500, 1000, PIXWORK_RESIZE_AREA, cv::INTER_AREA},
                        {"bicubic_6000x4000", 6000, 4000, PIXWORK_RESIZE_BICUBIC, cv::INTER_CUBIC}};
  // Columns 600 to 3599 and rows 500 to 2499, which fits inside the picture, so source rows are
  // not adjacent in memory and the stride has to be honoured.
  const cv::Rect rect(600, 500, 3000, 2000);
  for (const Case& c : cases)
    for (uint16_t bits : {uint16_t(24), uint16_t(48)}) {
      const std::string suffix = std::string(c.name) + "/" + std::to_string(bits);
      benchmark::RegisterBenchmark(
          ("pixwork/resizeV2/" + suffix).c_str(),
          [c, bits, rect](benchmark::State& s) {
            Picture& p = PictureOf(bits);
            // The layout of the whole picture: its stride leads from one row of the rectangle to
            // the next, while the source header below describes the rectangle alone. With 3072
            // rows the first stored row of the rectangle is 3072 - 500 - 2000 = 572 rows into the
            // pixels, and its left edge is 600 * 3 = 1800 bytes along at 24 bits, or 3600 at 48.
            const dib_layout::Layout l = dib_layout::LayoutOf(*p.dib());
            const BITMAPINFOHEADER source = dib_layout::MakeHeader(rect.width, rect.height, bits);
            const BITMAPINFOHEADER target = dib_layout::MakeHeader(c.width, c.height, bits);
            // Sized from the target's own layout, so row padding is included, and allocated before
            // the loop so that it is not timed.
            std::vector<uint8_t> out(size_t(dib_layout::LayoutOf(target).pixelBytes));
            // The rectangle's first stored row is its bottom row in a bottom-up picture.
            const uint8_t* first = p.block.data() + l.pixelOffset +
                                   uint64_t(kHeight - rect.y - rect.height) * l.stride +
                                   uint64_t(rect.x) * (dib_layout::StoredBitsPerPixel(bits) / 8);
            for (auto _ : s) {
              benchmark::DoNotOptimize(pixwork_resizeV2(&source, int64_t(l.stride), first, &target,
                                                        0, out.data(), c.mode));
            }
          })
          ->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("opencv/resize/" + suffix).c_str(), [c, bits, rect](
                                                                            benchmark::State& s) {
        Picture& p = PictureOf(bits);
        // Kept outside the loop, so OpenCV allocates the output once, in the first iteration.
        cv::Mat out;
        for (auto _ : s)
          cv::resize(p.mat(rect), out, cv::Size(c.width, c.height), 0, 0, c.interpolation);
      })->Unit(benchmark::kMillisecond);
    }
}

// 8-bit and 12-bit RGGB frames in each mode, next to cvtColor with the same conversion
// and the camera library's own demosaic (no goal for the latter).
void RegisterDemosaic() {
  // Static because the registered lambdas hold plain pointers to these frames and run after this
  // function has returned. The vectors must not be resized later.
  static std::vector<uint8_t> frame8(size_t(kWidth) * kHeight);
  static std::vector<uint16_t> frame12(size_t(kWidth) * kHeight);
  std::mt19937 rng(3);
  for (size_t i = 0; i < frame8.size(); ++i) {
    frame8[i] = uint8_t(rng());
    // Limited to 0..4095, so the 12-bit samples sit in the low bits of their 16-bit words.
    frame12[i] = uint16_t(rng() % 4096);
  }
  uint32_t rggb;
  // Copying the four letters gives them this order in memory on any processor, whatever its byte
  // order.
  std::memcpy(&rggb, "RGGB", 4);
  // Indexed by mode, so the order of this table must follow the mode numbers used in the loop
  // below.
  const int conversions[] = {cv::COLOR_BayerRGGB2BGR, cv::COLOR_BayerRGGB2BGR_VNG,
                             cv::COLOR_BayerRGGB2BGR_EA};
  for (int bits : {8, 12})
    for (int mode = 0; mode <= 2; ++mode) {
      if (bits > 8 && mode == PIXWORK_DEMOSAIC_VNG) continue;  // deep frames take bilinear
      const std::string suffix = std::to_string(bits) + "bit/mode" + std::to_string(mode);
      // The cast gives both branches a common type, as pointers to 8-bit and 16-bit samples have
      // none.
      const void* source = bits == 8 ? static_cast<const void*>(frame8.data()) : frame12.data();
      // Three samples per pixel, one byte each for 8-bit frames and two for deeper ones: at 4096 x
      // 3072 that is 37,748,736 or 75,497,472 bytes.
      const size_t outBytes = size_t(kWidth) * 3 * (bits == 8 ? 1 : 2) * kHeight;
      // Capturing by value copies the source pointer, the sizes and the mode. The output vector is
      // created per benchmark, before the timed loop starts.
      benchmark::RegisterBenchmark(("pixwork/demosaic/" + suffix).c_str(), [=](benchmark::State&
                                                                                   s) {
        std::vector<uint8_t> out(outBytes);
        Run(s, [&] {
          benchmark::DoNotOptimize(
              pixwork_demosaic(source, out.data(), kWidth, kHeight, bits, rggb, 0, mode));
        });
      })->Unit(benchmark::kMillisecond);
      benchmark::RegisterBenchmark(("opencv/cvtColor/" + suffix).c_str(), [=](benchmark::State& s) {
        // Wraps the frame without a copy. The constructor wants a non-const pointer, but the Mat
        // is const and serves as input, so the shared frame is not written to.
        const cv::Mat raw(kHeight, kWidth, bits == 8 ? CV_8UC1 : CV_16UC1,
                          const_cast<void*>(source));
        cv::Mat out;
        Run(s, [&] { cv::cvtColor(raw, out, conversions[mode]); });
      })->Unit(benchmark::kMillisecond);
    }
  // Takes no mode, so there is one run per depth. The output is 24 bits per pixel for 8-bit frames
  // and 48 for 12-bit ones, and the buffer size follows the same choice.
  for (int bits : {8, 12}) {
    const void* source = bits == 8 ? static_cast<const void*>(frame8.data()) : frame12.data();
    benchmark::RegisterBenchmark(
        ("ostrel/deBayerV2/" + std::to_string(bits) + "bit").c_str(),
        [=](benchmark::State& s) {
          std::vector<uint8_t> out(size_t(kWidth) * 3 * (bits == 8 ? 1 : 2) * kHeight);
          Run(s, [&] {
            benchmark::DoNotOptimize(Ostrel_deBayerV2(rggb, kWidth, kHeight, source, out.data(),
                                                      uint8_t(bits), uint8_t(bits == 8 ? 24 : 48)));
          });
        })
        ->Unit(benchmark::kMillisecond);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The benchmarks have to be registered before they are run, and the raw frames are filled during
  // registration, outside any timing.
  RegisterCorrections();
  RegisterResize();
  RegisterDemosaic();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
