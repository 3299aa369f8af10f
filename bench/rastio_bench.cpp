// Rastio_Open / Rastio_Save of a 4096 x 3072 picture next to OpenCV's imdecode /
// imencode of the same picture with the same settings, in the same run; and
// pixwork_resizeV1 next to cv::resize on a plain matrix.
//
// Files go to /dev/shm when it exists, so the atomic save's flush costs what a fast
// disk costs rather than the machine's slowest. "meta" runs carry a full ImageInfo
// (EXIF, XMP and the image id, an MD5 of the pixel rows).
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench_picture.h"
#include "pixwork/pixwork.h"
#include "rastio/rastio.h"

namespace {

using bench::Picture;

// The shared test picture with noise of +-2 levels.
Picture& PictureOf(uint16_t bitCount) { return bench::PictureOf(bitCount, 2); }

std::string Folder() {
  static const std::string dir = [] {
    const std::filesystem::path base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : "/tmp";
    const auto d = base / ("rastio_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(d);
    return d.string();
  }();
  return dir;
}

ImageInfo FullInfo() {
  ImageInfo i{};
  i.exposureNumerator = 4000;
  i.exposureDenominator = 1000000;
  i.latitude = -45500000;
  i.longitude = 12345678;
  i.frameNumber = 77;
  i.imageIdFlag = 1;
  i.gain = 300;
  std::strcpy(i.dateTaken, "2024-03-05T21:07:09");
  std::strcpy(i.cameraModel, "Bench camera");
  std::strcpy(i.observer, "Bench");
  std::strcpy(i.comment, "Benchmark picture");
  std::strcpy(i.object, "M42");
  return i;
}

struct Format {
  const char* ext;
  uint32_t number;
  std::vector<int> cvParams;  // OpenCV's settings equal to Rastio's defaults
};
const Format kFormats[] = {
    {"jpg", RASTIO_FMT_JPEG, {cv::IMWRITE_JPEG_QUALITY, 90}},
    {"png", RASTIO_FMT_PNG, {cv::IMWRITE_PNG_COMPRESSION, 3}},
    {"tif", RASTIO_FMT_TIFF, {cv::IMWRITE_TIFF_COMPRESSION, 5}},  // LZW
};

// args: format index, bit count, metadata
void BM_RastioSave(benchmark::State& state) {
  const Format& f = kFormats[state.range(0)];
  Picture& p = PictureOf(uint16_t(state.range(1)));
  const std::string path = Folder() + "/save." + f.ext;
  for (auto _ : state) {
    ImageInfo info = state.range(2) ? FullInfo() : ImageInfo{};
    if (!Rastio_Save(path.c_str(), p.dib(), &info)) state.SkipWithError(info.errorText);
  }
  state.SetLabel(std::string(f.ext) + (state.range(1) == 24 ? " 24-bit" : " 48-bit") + (state.range(2) ? " meta" : ""));
}

void BM_OpenCvEncode(benchmark::State& state) {
  const Format& f = kFormats[state.range(0)];
  Picture& p = PictureOf(uint16_t(state.range(1)));
  std::vector<uint8_t> out;
  for (auto _ : state) {
    cv::imencode(std::string(".") + f.ext, p.mat, out, f.cvParams);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(std::string(f.ext) + (state.range(1) == 24 ? " 24-bit" : " 48-bit") + " peer");
}

void BM_RastioOpen(benchmark::State& state) {
  const Format& f = kFormats[state.range(0)];
  Picture& p = PictureOf(uint16_t(state.range(1)));
  const std::string path = Folder() + "/open" + std::to_string(state.range(2)) + "." + f.ext;
  ImageInfo info = state.range(2) ? FullInfo() : ImageInfo{};
  Rastio_Save(path.c_str(), p.dib(), &info);
  for (auto _ : state) {
    ImageInfo back{};
    BITMAPINFOHEADER* dib = Rastio_Open(path.c_str(), &back);
    if (!dib) state.SkipWithError(back.errorText);
    Rastio_Free(dib);
  }
  state.SetLabel(std::string(f.ext) + (state.range(1) == 24 ? " 24-bit" : " 48-bit") + (state.range(2) ? " meta" : ""));
}

void BM_OpenCvDecode(benchmark::State& state) {
  const Format& f = kFormats[state.range(0)];
  Picture& p = PictureOf(uint16_t(state.range(1)));
  std::vector<uint8_t> bytes;
  cv::imencode(std::string(".") + f.ext, p.mat, bytes, f.cvParams);
  for (auto _ : state) {
    cv::Mat m = cv::imdecode(bytes, cv::IMREAD_UNCHANGED);
    benchmark::DoNotOptimize(m.data);
  }
  state.SetLabel(std::string(f.ext) + (state.range(1) == 24 ? " 24-bit" : " 48-bit") + " peer");
}

void CodecArgs(benchmark::internal::Benchmark* b) {
  for (int f = 0; f < 3; ++f) b->Args({f, 24, 0})->Args({f, 24, 1});
  b->Args({2, 48, 0})->Args({2, 48, 1});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}
void PeerArgs(benchmark::internal::Benchmark* b) {
  for (int f = 0; f < 3; ++f) b->Args({f, 24, 0});
  b->Args({2, 48, 0});
  b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_RastioSave)->Apply(CodecArgs);
BENCHMARK(BM_OpenCvEncode)->Apply(PeerArgs);
BENCHMARK(BM_RastioOpen)->Apply(CodecArgs);
BENCHMARK(BM_OpenCvDecode)->Apply(PeerArgs);

// args: bit count, enlarge (0: to 1024 x 768 by area, 1: to 8192 x 6144 bicubic)
void BM_PixworkResize(benchmark::State& state) {
  Picture& p = PictureOf(uint16_t(state.range(0)));
  const bool up = state.range(1) != 0;
  const int w = up ? 8192 : 1024, h = up ? 6144 : 768;
  const BITMAPINFOHEADER th = dib_layout::MakeHeader(w, h, uint16_t(state.range(0)));
  std::vector<uint8_t> target(dib_layout::LayoutOf(th).blockSize);
  std::memcpy(target.data(), &th, sizeof th);
  for (auto _ : state) {
    if (pixwork_resizeV1(p.dib(), reinterpret_cast<BITMAPINFOHEADER*>(target.data()), up ? 2 : 3) < 0) {
      state.SkipWithError("refused");
    }
  }
  state.SetLabel(std::to_string(state.range(0)) + "-bit " + (up ? "bicubic up" : "area down"));
}

void BM_OpenCvResize(benchmark::State& state) {
  Picture& p = PictureOf(uint16_t(state.range(0)));
  const bool up = state.range(1) != 0;
  // Touched before timing, as pixwork's target is: page faults are not the resize.
  cv::Mat out(up ? 6144 : 768, up ? 8192 : 1024, p.mat.type(), cv::Scalar::all(0));
  for (auto _ : state) cv::resize(p.mat, out, out.size(), 0, 0, up ? cv::INTER_CUBIC : cv::INTER_AREA);
  state.SetLabel(std::to_string(state.range(0)) + "-bit " + (up ? "bicubic up" : "area down") + " peer");
}

void ResizeArgs(benchmark::internal::Benchmark* b) {
  b->Args({24, 0})->Args({24, 1})->Args({48, 0})->Args({48, 1})->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(BM_PixworkResize)->Apply(ResizeArgs);
BENCHMARK(BM_OpenCvResize)->Apply(ResizeArgs);

}  // namespace

BENCHMARK_MAIN();
