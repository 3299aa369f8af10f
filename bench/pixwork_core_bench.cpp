// pixwork's filters, reference choice, matcher, exposure fusion and stitching next to
// the OpenCV calls each stands on, measured in the same run on the same 4096 x 3072
// input (24-bit, and 48-bit where the call takes it). Goal for every pair: pixwork at
// most 1.2 x the peer's time. Figures are reported, never asserted.
// PIXWORK_BENCH_DIVISOR=n divides both sides of the input for a quick run.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/photo.hpp>
#include <opencv2/stitching.hpp>
#include <opencv2/video/tracking.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pixwork/dib_view.h"
#include "pixwork/pixwork.h"

namespace {

// atoi gives 0 for text that is not a number, so an unset, malformed, zero or negative value falls
// back to 1, the full size.
int Divisor() {
  const char* d = std::getenv("PIXWORK_BENCH_DIVISOR");
  return d != nullptr && std::atoi(d) > 0 ? std::atoi(d) : 1;
}

// Integer division: a divisor of 4 gives 1024 x 768, and a divisor of 3 gives 1365 x 1024.
cv::Size InputSize() { return cv::Size(4096 / Divisor(), 3072 / Divisor()); }

// A natural-looking test picture: smooth regions, edges, texture and mild noise.
cv::Mat Picture(cv::Size size, uint64_t seed) {
  cv::RNG rng(seed);
  // One random colour for about every 40 x 40 pixels, 102 x 76 at full size, which the cubic
  // resize turns into smooth gradients. The minimum of 2 keeps the grid usable when a large
  // divisor makes the picture tiny.
  cv::Mat coarse(std::max(2, size.height / 40), std::max(2, size.width / 40), CV_8UC3);
  rng.fill(coarse, cv::RNG::UNIFORM, 0, 256);
  cv::Mat picture;
  cv::resize(coarse, picture, size, 0, 0, cv::INTER_CUBIC);
  for (int i = 0; i < size.width / 16; ++i) {
    const cv::Point p(rng.uniform(0, size.width), rng.uniform(0, size.height));
    const cv::Scalar colour(rng.uniform(0, 256), rng.uniform(0, 256), rng.uniform(0, 256));
    // The upper bound of uniform is exclusive, so radii run from 4 to 101 at full width. The max
    // with 5 keeps the range from becoming empty on small pictures.
    cv::circle(picture, p, rng.uniform(4, std::max(5, size.width / 40)), colour, cv::FILLED, cv::LINE_AA);
  }
  cv::Mat noise(size, CV_8UC3);
  rng.fill(noise, cv::RNG::NORMAL, 0, 6);
  cv::add(picture, noise, picture);
  return picture;
}

// Built on the first call and kept for the whole run. Returned by const reference, so code that
// needs a writable picture clones it or copies it into a bitmap block.
const cv::Mat& Colour() {
  static const cv::Mat m = Picture(InputSize(), 1);
  return m;
}

const cv::Mat& Deep() {
  static const cv::Mat m = [] {
    cv::Mat d;
    // 257 is 65535 / 255, so 8-bit white becomes exactly 65535 and the 48-bit picture spans its
    // full range.
    Colour().convertTo(d, CV_16UC3, 257.0);
    return d;
  }();
  return m;
}

const cv::Mat& Grey() {
  static const cv::Mat m = [] {
    cv::Mat g;
    cv::cvtColor(Colour(), g, cv::COLOR_BGR2GRAY);
    return g;
  }();
  return m;
}

// A packed bitmap of stored rows.
std::vector<uint8_t> DibOf(const cv::Mat& rows, uint16_t bitCount) {
  const BITMAPINFOHEADER h = dib_layout::MakeHeader(rows.cols, rows.rows, bitCount);
  const dib_layout::Layout l = dib_layout::LayoutOf(h);
  // Zero-filled, so any padding at the end of a stored row has a fixed value.
  std::vector<uint8_t> block(size_t(l.blockSize), 0);
  std::memcpy(block.data(), &h, sizeof h);
  // 8-bit samples are palette indices. Entry i is set to the grey (i, i, i), so a stored value
  // shows as the same grey level.
  if (bitCount == 8) {
    auto* palette = reinterpret_cast<RGBQUAD*>(block.data() + sizeof h);
    for (int i = 0; i < 256; ++i) palette[i] = RGBQUAD{uint8_t(i), uint8_t(i), uint8_t(i), 0};
  }
  pixwork::DibView v;
  pixwork::ViewOf(reinterpret_cast<BITMAPINFOHEADER*>(block.data()), pixwork::kFormAny, v);
  // copyTo writes into the block only while v.rows already has the size and type of the source. On
  // a mismatch it would allocate new memory and leave the pixels in the block at zero, so bitCount
  // must fit the type of rows. Rows are copied in the order given, without a flip.
  rows.copyTo(v.rows);
  return block;
}

// The pointer leads into the vector's own memory and becomes invalid once the vector is reassigned
// or resized, so it is fetched anew for each call.
BITMAPINFOHEADER* Header(std::vector<uint8_t>& block) { return reinterpret_cast<BITMAPINFOHEADER*>(block.data()); }

// Registers one timed run per iteration of `setup` (untimed) then `work` (timed).
void Pair(const std::string& name, std::function<void()> setup, std::function<void()> work) {
  // The benchmark runs later, from RunSpecifiedBenchmarks, so both functions are captured by
  // value. Anything they share must be owned by them too, which is why callers pass shared_ptr
  // captures and not references to locals.
  benchmark::RegisterBenchmark(name.c_str(),
                               [setup, work](benchmark::State& state) {
                                 for (auto _ : state) {
                                   // Pausing keeps the preparation of the input out of the figure.
                                   // With one iteration and wall-clock time, the result is the
                                   // elapsed time of a single call, work on other threads
                                   // included.
                                   state.PauseTiming();
                                   setup();
                                   state.ResumeTiming();
                                   work();
                                 }
                               })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->UseRealTime();
}

// State shared by the runs of one filter: block holds the bitmap for pixwork, in and out belong to
// the OpenCV peer. It is reached through a shared_ptr so that it lives on after registration has
// returned.
struct FilterRun {
  std::vector<uint8_t> block;
  cv::Mat in;
  cv::Mat out;
};

// A filter on 24 bits (and 48 where it takes them) next to its OpenCV peer.
void FilterPair(const std::string& name, std::function<int32_t(BITMAPINFOHEADER*)> ours,
                std::function<void(const cv::Mat&, cv::Mat&)> peer, bool deep,
                std::function<void(const cv::Mat&, cv::Mat&)> deepPeer = {}) {
  auto run = std::make_shared<FilterRun>();
  // The block is rebuilt in the untimed setup, so the filter starts from the unmodified picture
  // even if an earlier run has written to this block.
  Pair("pixwork/" + name + "/24", [run] { run->block = DibOf(Colour(), 24); }, [run, ours] { ours(Header(run->block)); });
  Pair("opencv/" + name + "/24", [run] { run->in = Colour().clone(); }, [run, peer] { peer(run->in, run->out); });
  if (!deep) return;
  Pair("pixwork/" + name + "/48", [run] { run->block = DibOf(Deep(), 48); }, [run, ours] { ours(Header(run->block)); });
  const bool ownDeepPeer = bool(deepPeer);
  // A peer without a deep variant is given the 8-bit picture here, so its "/48" line shows 8-bit
  // work next to pixwork's 48-bit work. With a deep variant both sides get the 16-bit samples.
  Pair("opencv/" + name + "/48", [run, ownDeepPeer] { run->in = ownDeepPeer ? Deep().clone() : Colour().clone(); },
       [run, peer, deepPeer] { (deepPeer ? deepPeer : peer)(run->in, run->out); });
}

void RegisterFilters() {
  FilterPair("nlm", [](BITMAPINFOHEADER* d) { return pxop_nlm(d, 7.f, 7.f, 7, 21); },
             [](const cv::Mat& in, cv::Mat& out) { cv::fastNlMeansDenoisingColored(in, out, 7.f, 7.f, 7, 21); }, false);
  // bilateralFilter takes 8-bit or float samples but not 16-bit ones, so the deep peer converts to
  // float first. Its colour sigma is scaled to the 16-bit range: 50 * 65535 / 255 = 12850. The
  // diameter of 0 makes OpenCV derive the window from the spatial sigma of 5.
  FilterPair("bilateral", [](BITMAPINFOHEADER* d) { return pxop_bilateral(d, 5, 20); },
             [](const cv::Mat& in, cv::Mat& out) { cv::bilateralFilter(in, out, 0, 50.0, 5.0); }, true,
             [](const cv::Mat& in, cv::Mat& out) {
               cv::Mat f;
               in.convertTo(f, CV_32F);
               cv::bilateralFilter(f, out, 0, 50.0 * 65535 / 255, 5.0);
             });
  FilterPair("edgepreserving", [](BITMAPINFOHEADER* d) { return pxop_edgepreservingsmooth(d, 1, 60, 40); },
             [](const cv::Mat& in, cv::Mat& out) { cv::edgePreservingFilter(in, out, 1, 60.f, 0.4f); }, true);
  FilterPair("detailenhance", [](BITMAPINFOHEADER* d) { return pxop_detailenhance(d, 60, 40); },
             [](const cv::Mat& in, cv::Mat& out) { cv::detailEnhance(in, out, 60.f, 0.4f); }, true);
  FilterPair("clahe", [](BITMAPINFOHEADER* d) { return pxop_clahe(d, 10); },
             [](const cv::Mat& in, cv::Mat& out) {
               cv::Mat lab;
               cv::cvtColor(in, lab, cv::COLOR_BGR2Lab);
               std::vector<cv::Mat> ch;
               cv::split(lab, ch);
               // Only the lightness plane is equalised. Working on the colour channels separately
               // would shift hues.
               cv::createCLAHE(2.0, cv::Size(8, 8))->apply(ch[0], ch[0]);
               cv::merge(ch, lab);
               cv::cvtColor(lab, out, cv::COLOR_Lab2BGR);
             },
             false);
  const auto unsharpPeer = [](const cv::Mat& in, cv::Mat& out) {
    cv::Mat blurred;
    cv::Mat d;
    cv::Mat mask;
    // 13 taps reach 6 samples to each side, which is three times the sigma of 2.
    cv::GaussianBlur(in, blurred, cv::Size(13, 13), 2.0);
    // Signed output keeps negative differences, which an unsigned result would clip to 0 and so
    // lose the darker side of each edge.
    cv::subtract(in, blurred, d, cv::noArray(), CV_16S);
    cv::compare(cv::abs(d), cv::Scalar::all(5), mask, cv::CMP_GE);
    cv::Mat sharp;
    // Equals in + 2 * (in - blurred): a sample of 100 over a blur of 90 becomes 300 - 180 = 120.
    // Results outside the sample range saturate.
    cv::addWeighted(in, 3.0, blurred, -2.0, 0, sharp);
    out = in.clone();
    sharp.copyTo(out, mask.reshape(1, in.rows).colRange(0, in.cols));
  };
  FilterPair("unsharp", [](BITMAPINFOHEADER* d) { return pxop_unsharp_mask(d, 2, 5, 20); }, unsharpPeer, true,
             unsharpPeer);
  FilterPair("llc", [](BITMAPINFOHEADER* d) { return pxop_llc(d, 51); },
             [](const cv::Mat& in, cv::Mat& out) {
               cv::Mat grey;
               cv::cvtColor(in, grey, cv::COLOR_BGR2GRAY);
               cv::Mat mask;
               // Scale -1 and offset 255 invert the grey picture, so dark areas get large mask
               // values: 40 becomes 215.
               grey.convertTo(mask, CV_32F, -1, 255);
               // The blur follows the picture size. For 4096 columns sigma is 204.8 and r is 615,
               // so the kernel has 1231 taps per direction. A quick run with a divisor therefore
               // shrinks the kernel as well as the picture.
               const double sigma = std::max(in.cols, in.rows) / 20.0;
               const int r = int(std::ceil(3 * sigma));
               cv::GaussianBlur(mask, mask, cv::Size(2 * r + 1, 2 * r + 1), sigma);
               cv::Mat f;
               // Scaling to 0..1 before the power keeps 0 and 1 fixed, so black and white survive
               // the curve and the later factor of 255 restores the range.
               in.convertTo(f, CV_32F, 1.0 / 255);
               cv::pow(f, 1.1, f);
               f.convertTo(out, CV_8U, 255);
             },
             false);
}

void RegisterBm3d() {
  auto run = std::make_shared<FilterRun>();
  cv::Mat noisy;
  {
    // Noise and sum are held in signed 16 bits, so negative noise really darkens. Clipping to
    // 0..255 happens once, in the final conversion: 250 + 30 ends as 255 and 10 - 30 as 0.
    cv::Mat noise(Grey().size(), CV_16S);
    cv::RNG(9).fill(noise, cv::RNG::NORMAL, 0, 20);
    cv::Mat wide;
    Grey().convertTo(wide, CV_16S);
    cv::Mat sum = wide + noise;
    sum.convertTo(noisy, CV_8U);
  }
  // The lambdas capture the Mat by value, which shares its pixels by reference count, so the noisy
  // picture stays alive for the runs. Its pixels are read by several runs and must not be changed
  // by them.
  Pair("pixwork/bm3d/8", [run, noisy] { run->block = DibOf(noisy, 8); },
       [run, noisy] {
         pxop_bm3d(Header(run->block), 4.f, 8, 16);
         pixwork::DibView v;
         pixwork::ViewOf(Header(run->block), pixwork::kFormAny, v);
         // Prints the quality next to the time, so that a faster result that denoises less can be
         // noticed. Both figures are measured against the clean grey picture, so the first should
         // be the higher one.
         std::printf("bm3d PSNR %.2f dB (noisy %.2f dB)\n", cv::PSNR(v.rows, Grey()), cv::PSNR(noisy, Grey()));
       });
  // The primitives of both steps for the same blocks: every reference block (step 3)
  // matched over its 16 x 16 window, and the DCT of 16 blocks per group, twice.
  Pair("opencv/bm3d-primitives/8", [] {},
       [noisy] {
         cv::Mat f;
         noisy.convertTo(f, CV_32F);
         cv::Mat result;
         cv::Mat coefficients;
         for (int pass = 0; pass < 2; ++pass) {
           // Positions advance by 3 and the 8 x 8 block must fit entirely, so at full size there
           // are 1363 columns by 1022 rows of blocks, about 1.39 million per pass.
           for (int y = 0; y + 8 <= f.rows; y += 3) {
             for (int x = 0; x + 8 <= f.cols; x += 3) {
               // The window starts 4 samples before the block and is cut at the frame's edges.
               // Uncut, it gives 9 x 9 match positions. At x = 4086 of 4096 columns it starts at
               // 4082 and is 14 wide, leaving 7. It always contains the block itself, so it is
               // never smaller than the 8 x 8 template, as matchTemplate requires.
               const cv::Rect window(std::max(0, x - 4), std::max(0, y - 4), std::min(16, f.cols - std::max(0, x - 4)),
                                     std::min(16, f.rows - std::max(0, y - 4)));
               cv::matchTemplate(f(window), f(cv::Rect(x, y, 8, 8)), result, cv::TM_SQDIFF);
               // The same block is transformed 16 times and the coefficients are overwritten,
               // since only the cost of a group of 16 matters here.
               for (int g = 0; g < 16; ++g) cv::dct(f(cv::Rect(x, y, 8, 8)), coefficients);
             }
           }
         }
       });
  Pair("opencv/nlm-for-bm3d/8", [] {},
       [noisy] {
         cv::Mat out;
         // The filter strength of 20 equals the standard deviation of the noise added above.
         cv::fastNlMeansDenoising(noisy, out, 20.f, 7, 21);
         std::printf("nlm PSNR %.2f dB\n", cv::PSNR(out, Grey()));
       });
}

void RegisterEntropyAndMatcher() {
  auto frames = std::make_shared<std::vector<cv::Mat>>();
  Pair("pixwork/entropy/24x4",
       [frames] {
         frames->clear();
         // Seeds 20 to 23 give four different pictures, so no two candidates are alike.
         for (int i = 0; i < 4; ++i) frames->push_back(Picture(InputSize(), uint64_t(20 + i)));
       },
       [frames] {
         std::vector<const uint8_t*> p;
         // Plain pointers without a stride are passed on, so the rows must lie in memory without
         // gaps, as they do in a Mat that OpenCV allocated itself. The frames vector must not
         // change while p is in use.
         for (const cv::Mat& f : *frames) p.push_back(f.data);
         benchmark::DoNotOptimize(pxop_entropy(p.data(), int(p.size()), frames->front().cols, frames->front().rows));
       });
  // Has no setup of its own: it reads the frames that the entropy run above created, so that run
  // has to come first. With an empty list the loop does nothing and the time means nothing.
  Pair("opencv/entropy/24x4", [] {},
       [frames] {
         for (const cv::Mat& f : *frames) {
           cv::Mat grey;
           cv::Mat hist;
           cv::cvtColor(f, grey, cv::COLOR_BGR2GRAY);
           const int bins = 256;
           // The upper limit is exclusive, so 256 is needed for the value 255 to be counted.
           const float range[] = {0, 256};
           const float* ranges[] = {range};
           const int channels = 0;
           cv::calcHist(&grey, 1, &channels, cv::Mat(), hist, 1, &bins, ranges);
           benchmark::DoNotOptimize(hist.data);
         }
       });
  auto moved = std::make_shared<cv::Mat>();
  Pair("pixwork/matcher/24",
       [moved] {
         // Shifts the picture by 7 pixels to the right and 3 up: source pixel (x, y) lands at (x +
         // 7, y - 3). Replicated borders fill the uncovered strips.
         const cv::Mat a = (cv::Mat_<double>(2, 3) << 1, 0, 7, 0, 1, -3);
         cv::warpAffine(Colour(), *moved, a, Colour().size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
       },
       [moved] { pxop_matcher(moved->data, Colour().data, Colour().cols, Colour().rows); });
  // Depends on the matcher run above for the moved picture. On an empty Mat cvtColor throws, so
  // these two have to be selected together and in this order.
  Pair("opencv/matcher/24", [] {},
       [moved] {
         std::vector<cv::Mat> r(1);
         std::vector<cv::Mat> f(1);
         cv::cvtColor(Colour(), r[0], cv::COLOR_BGR2GRAY);
         cv::cvtColor(*moved, f[0], cv::COLOR_BGR2GRAY);
         r[0].convertTo(r[0], CV_32F);
         f[0].convertTo(f[0], CV_32F);
         // Halves both pictures until the longer side is at most 512. From 4096 that takes three
         // steps (2048, 1024, 512), so the pyramid has four levels. An input that is small enough
         // already keeps just one.
         while (std::max(r.back().cols, r.back().rows) > 512) {
           r.emplace_back();
           f.emplace_back();
           cv::pyrDown(r[r.size() - 2], r.back());
           cv::pyrDown(f[f.size() - 2], f.back());
         }
         cv::Mat window;
         // The window fades the borders out, because phase correlation treats the picture as
         // periodic and would otherwise respond to the jump between opposite edges.
         cv::createHanningWindow(window, r.back().size(), CV_32F);
         const cv::Point2d s = cv::phaseCorrelate(r.back(), f.back(), window);
         // Starts as a pure translation taken from the phase correlation. It is a float matrix
         // because findTransformECC accepts a single-precision warp.
         cv::Mat warp = (cv::Mat_<float>(2, 3) << 1, 0, float(s.x), 0, 1, float(s.y));
         const size_t top = r.size() - 1;
         // Refines at the coarsest level and the next finer one. With top = 3 the counter starts
         // at 4, the body runs for levels 3 and 2, and the test then fails. With a single level
         // the body runs once, for level 0.
         for (size_t level = top + 1; level-- > (top > 0 ? top - 1 : 0);) {
           // One level finer means twice the size, so the translation column doubles. The 2 x 2
           // part has no unit of length and stays as it is.
           if (level != top) warp.col(2) *= 2.f;
           cv::findTransformECC(r[level], f[level], warp, cv::MOTION_AFFINE,
                                cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, 50, 1e-5),
                                cv::noArray(), 5);
           if (level == 0) break;
         }
         cv::Mat out;
         cv::warpAffine(*moved, out, warp, moved->size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP,
                        cv::BORDER_REPLICATE);
       });
}

// Mean structural similarity of two BGR pictures of equal size, computed on their grey versions.
// Gaussian blurs supply the local means, variances and covariance around each pixel. Identical
// pictures score 1, and lower values mean less similar structure.
double Ssim(const cv::Mat& a, const cv::Mat& b) {
  cv::Mat x;
  cv::Mat y;
  cv::cvtColor(a, x, cv::COLOR_BGR2GRAY);
  cv::cvtColor(b, y, cv::COLOR_BGR2GRAY);
  x.convertTo(x, CV_32F);
  y.convertTo(y, CV_32F);
  cv::Mat mx, my, sxx, syy, sxy;
  const cv::Size k(11, 11);
  cv::GaussianBlur(x, mx, k, 1.5);
  cv::GaussianBlur(y, my, k, 1.5);
  cv::GaussianBlur(x.mul(x), sxx, k, 1.5);
  cv::GaussianBlur(y.mul(y), syy, k, 1.5);
  cv::GaussianBlur(x.mul(y), sxy, k, 1.5);
  // Turns the blurred products into variances and covariance through E[xy] - E[x] * E[y]. The two
  // means must therefore be computed before this step.
  sxx -= mx.mul(mx);
  syy -= my.mul(my);
  sxy -= mx.mul(my);
  // Both constants are positive and keep the ratio stable where means and variances are close to
  // zero, as in flat dark areas.
  const double c1 = 6.5025, c2 = 58.5225;
  cv::Mat num = (2 * mx.mul(my) + c1).mul(2 * sxy + c2);
  cv::Mat den = (mx.mul(mx) + my.mul(my) + c1).mul(sxx + syy + c2);
  cv::Mat ratio;
  cv::divide(num, den, ratio);
  return cv::mean(ratio)[0];
}

void RegisterHdr() {
  auto exposures = std::make_shared<std::vector<cv::Mat>>();
  for (const double gain : {0.35, 1.0, 2.5}) {
    cv::Mat e;
    // The conversion saturates, as an overexposed shot would: with gain 2.5 values above 102 end
    // at 255, and with gain 0.35 white drops to 89.
    Colour().convertTo(e, CV_8UC3, gain);
    exposures->push_back(e);
  }
  auto result = std::make_shared<cv::Mat>();
  Pair("pixwork/hdr/24", [] {},
       [exposures, result] {
         std::vector<std::vector<uint8_t>> blocks;
         std::vector<const BITMAPINFOHEADER*> p;
         for (const cv::Mat& e : *exposures) blocks.push_back(DibOf(e, 24));
         for (auto& b : blocks) p.push_back(Header(b));
         BITMAPINFOHEADER* fused = pxop_hdr(p.data(), int(p.size()));
         pixwork::DibView v;
         // The view points into the fused bitmap, so its rows are cloned before that memory is
         // freed. On failure result is left as it was, and the enfuse run checks for an empty one.
         if (pixwork::ViewOf(fused, pixwork::kFormAny, v) == pixwork::kDone) *result = v.rows.clone();
         std::free(fused);
       });
  Pair("opencv/hdr/24", [] {},
       [exposures] {
         cv::Mat fused;
         cv::createMergeMertens(1.f, 1.f, 1.f)->process(*exposures, fused);
         cv::Mat out;
         // The Mertens result is float with a nominal range of 0..1. The factor of 255 brings it
         // to 8 bits, and values that overshoot are clipped.
         fused.convertTo(out, CV_8U, 255.0);
       });
  // enfuse with its default weights on the same exposures, as a process.
  Pair("enfuse/hdr/24", [] {},
       [exposures, result] {
         // A fixed directory under the system's temporary path, so two simultaneous runs of this
         // program would share it and overwrite each other's pictures.
         const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pixwork_core_bench_enfuse";
         std::filesystem::create_directories(dir);
         std::string command = "enfuse -o '" + (dir / "out.tif").string() + "'";
         for (size_t i = 0; i < exposures->size(); ++i) {
           const std::string path = (dir / ("in" + std::to_string(i) + ".tif")).string();
           cv::imwrite(path, (*exposures)[i]);
           command += " '" + path + "'";
         }
         command += " > /dev/null 2>&1";
         // Times the enfuse process alone. The time that the benchmark itself reports also
         // contains writing the inputs, reading the result and computing the similarity.
         const auto start = std::chrono::steady_clock::now();
         const int rc = std::system(command.c_str());
         const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
         const cv::Mat theirs = cv::imread((dir / "out.tif").string(), cv::IMREAD_COLOR);
         // The comparison needs the result of the pixwork/hdr run. If that run was filtered out or
         // failed, the message appears even when enfuse itself succeeded with exit code 0.
         if (rc != 0 || theirs.empty() || result->empty()) {
           std::printf("enfuse: not run (exit %d)\n", rc);
         } else {
           // The exposures went in as stored rows, so the result's rows are in their order.
           std::printf("enfuse %.0f ms, SSIM with pixwork %.4f\n", seconds * 1e3, Ssim(*result, theirs));
         }
         std::filesystem::remove_all(dir);
       });
}

void RegisterStitch() {
  auto crops = std::make_shared<std::vector<cv::Mat>>();
  const cv::Mat& scene = Colour();
  const int w = int(scene.cols / 2.2);
  // Three crops, each starting 60 % of a crop width after the one before, so neighbours overlap by
  // about 40 %. At full size w is 1861 and the crops start at 0, 1116 and 2233. The min keeps the
  // last one inside the scene if rounding pushes it too far.
  for (int i = 0; i < 3; ++i) crops->push_back(scene(cv::Rect(std::min(i * w * 6 / 10, scene.cols - w), 0, w, scene.rows)).clone());
  // The crops as the packed bitmaps pxop_stitch takes, made once outside the timing.
  auto blocks = std::make_shared<std::vector<std::vector<uint8_t>>>();
  for (const cv::Mat& c : *crops) {
    cv::Mat stored;
    // The bitmaps store their bottom row first, so the picture is flipped vertically before
    // packing. OpenCV's stitcher takes the crops unflipped.
    cv::flip(c, stored, 0);
    blocks->push_back(DibOf(stored, 24));
  }
  constexpr int kBlendStrength = 50;
  Pair("pixwork/stitch/24", [] {},
       [blocks] {
         std::vector<const BITMAPINFOHEADER*> p;
         for (auto& b : *blocks) p.push_back(Header(b));
         std::free(pxop_stitch(0, 0, 1, 1, 0, 30, 50, kBlendStrength, 50, p.data(), int(p.size()), 2, nullptr, nullptr,
                               nullptr));
       });
  // The same settings, the blender's band count included: it follows the blend width
  // of the result (about the scene's area) as pixwork's does.
  const double blendWidth = std::sqrt(double(scene.total())) * kBlendStrength / 100.0;
  const int bands = std::max(1, int(std::ceil(std::log2(blendWidth))) - 1);
  Pair("opencv/stitch/24", [] {},
       [crops, bands] {
         cv::Ptr<cv::Stitcher> stitcher = cv::Stitcher::create(cv::Stitcher::PANORAMA);
         // 500 + 40 * 50 = 2500 features for each picture.
         stitcher->setFeaturesFinder(cv::ORB::create(500 + 40 * 50));
         stitcher->setFeaturesMatcher(cv::makePtr<cv::detail::BestOf2NearestMatcher>(false, 0.3f));
         stitcher->setBundleAdjuster(cv::makePtr<cv::detail::BundleAdjusterRay>());
         stitcher->setPanoConfidenceThresh(0.5);
         stitcher->setWaveCorrection(false);
         stitcher->setWarper(cv::makePtr<cv::PlaneWarper>());
         stitcher->setSeamFinder(cv::makePtr<cv::detail::VoronoiSeamFinder>());
         stitcher->setExposureCompensator(cv::detail::ExposureCompensator::createDefault(cv::detail::ExposureCompensator::GAIN));
         stitcher->setBlender(cv::makePtr<cv::detail::MultiBandBlender>(false, bands));
         cv::Mat pano;
         // The crops are shared with later repetitions, so they are passed as input and the
         // panorama goes to a local Mat.
         stitcher->stitch(*crops, pano);
       });
}

}  // namespace

int main(int argc, char** argv) {
  pxop_init(nullptr, nullptr, 0);
  // The program's default: OpenCL off until the user switches it on.
  pxop_set_opencl(false);
  // OpenCV builds its colour-conversion tables on first use (about 100 ms for Lab);
  // built here, they are not counted against whichever line runs first.
  {
    cv::Mat pixel(1, 1, CV_8UC3, cv::Scalar(10, 20, 30));
    cv::Mat lab;
    cv::cvtColor(pixel, lab, cv::COLOR_BGR2Lab);
    cv::cvtColor(lab, pixel, cv::COLOR_Lab2BGR);
  }
  // Registration already does untimed work: it creates the colour and grey pictures, the noisy
  // picture, the exposures and the crops. The order here is also the running order, which matters
  // for the runs that use results of an earlier one.
  RegisterFilters();
  RegisterBm3d();
  RegisterEntropyAndMatcher();
  RegisterHdr();
  RegisterStitch();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
