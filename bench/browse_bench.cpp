// The folder browser's thumbnail loader and cache next to plain peers, in the same run
// on the same files: a folder of 100 JPEG pictures of 1920 x 1080 written here.
//   LoaderPassEmptyCache  decode, both thumbnails and the cache file per picture
//   LoaderPassFromCache   the second pass: every thumbnail from its cache file
//   PlainDecodeAndResize  the peer of both: Rastio_Open and pixwork_resizeV1 into the
//                         96-pixel box, nothing kept
//   CacheHit / PlainRead  one cache file read and checked, next to reading a file of
//                         the same size
//   ScaleShrink / OpenCvArea  the 24-bit area-averaging scaler on 6000 x 4000 into the
//                         96-pixel box, next to cv::resize INTER_AREA, one thread each
// Files go to /dev/shm when it exists, so the disk does not set the figures.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <string>
#include <vector>

#include "browse_loader.h"
#include "imaging/dib_fixtures.h"
#include "pixwork/pixwork.h"
#include "rastio/rastio.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrix;
using namespace kestrix::browse;

constexpr int kPictures = 100;
constexpr ThumbnailBoxes kBoxes{96, 32};

std::string Scratch(const std::string& name) {
  const fs::path dir = fs::exists("/dev/shm") ? fs::path("/dev/shm") / "kx_browse_bench"
                                               : fs::temp_directory_path() / "kx_browse_bench";
  fs::create_directories(dir / name);
  return (dir / name).string() + "/";
}

// A smooth picture with mild noise, so it compresses like a photograph.
Dib Photo(int w, int h, uint32_t seed) {
  Dib d = fixtures::Blank(w, h, 24);
  uint8_t* bits = DibGetBits(d);
  const size_t stride = DibStride(d);
  uint32_t state = seed;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      state = state * 1664525u + 1013904223u;
      for (int c = 0; c < 3; ++c) bits[size_t(y) * stride + size_t(x) * 3 + size_t(c)] =
          uint8_t((x / 8 + y / 5 + c * 40 + int(seed) * 13 + int(state >> 29)) & 255);
    }
  }
  return d;
}

const std::string& PhotoFolder() {
  static const std::string folder = [] {
    const std::string f = Scratch("photos");
    for (int i = 0; i < kPictures; ++i) {
      const std::string path = f + "p" + std::to_string(100 + i) + ".jpg";
      if (fs::exists(path)) continue;
      const Dib d = Photo(1920, 1080, uint32_t(i));
      Rastio_Save(path.c_str(), reinterpret_cast<const BITMAPINFOHEADER*>(d.data()), nullptr);
    }
    return f;
  }();
  return folder;
}

const BrowsableTest kJpeg = [](std::string_view extension) { return extension == "jpg"; };

ThumbnailCache LocalCache() {
  return ThumbnailCache(Scratch("cache"), [](const std::string&) { return std::optional<int64_t>(0xEF53); });
}

void RunPass(BrowseList& list, BrowseLoader& loader) {
  list.items = ListBrowseFolder(PhotoFolder(), kJpeg);
  for (size_t i = 0; i < list.items.size(); ++i) loader.ProcessItem(i);
}

void LoaderPassEmptyCache(benchmark::State& state) {
  ThumbnailCache cache = LocalCache();
  BrowseList list;
  BrowseLoader loader(list, cache, {kBoxes, EditionDecoder(Edition::kStandard)});
  for (auto _ : state) {
    state.PauseTiming();
    cache.Clear();
    state.ResumeTiming();
    RunPass(list, loader);
  }
  state.SetItemsProcessed(state.iterations() * kPictures);
}

void LoaderPassFromCache(benchmark::State& state) {
  ThumbnailCache cache = LocalCache();
  BrowseList list;
  BrowseLoader loader(list, cache, {kBoxes, EditionDecoder(Edition::kStandard)});
  RunPass(list, loader);  // fills the cache
  for (auto _ : state) RunPass(list, loader);
  state.SetItemsProcessed(state.iterations() * kPictures);
}

void PlainDecodeAndResize(benchmark::State& state) {
  std::vector<std::string> paths;
  for (const auto& item : ListBrowseFolder(PhotoFolder(), kJpeg)) paths.push_back(item->path);
  for (auto _ : state) {
    for (const std::string& path : paths) {
      Dib picture = Dib::adopt(Rastio_Open(path.c_str(), nullptr));
      const ThumbnailSize size = FitThumbnail(int64_t(picture.width()), int64_t(picture.height()), 96, 96);
      Dib target = DibAllocateLike(picture, size_t(size.width), size_t(size.height), 24);
      benchmark::DoNotOptimize(pixwork_resizeV1(&picture.header(), &target.header(), PIXWORK_RESIZE_AREA));
    }
  }
  state.SetItemsProcessed(state.iterations() * kPictures);
}

void CacheHit(benchmark::State& state) {
  ThumbnailCache cache = LocalCache();
  const std::string source = PhotoFolder() + "p100.jpg";
  BrowseList list;
  BrowseLoader loader(list, cache, {kBoxes, EditionDecoder(Edition::kStandard)});
  RunPass(list, loader);
  for (auto _ : state) benchmark::DoNotOptimize(cache.Read(source, 0, kBoxes));
}

void PlainRead(benchmark::State& state) {
  ThumbnailCache cache = LocalCache();
  const std::string file = cache.CachePath(PhotoFolder() + "p100.jpg");
  const std::string copy = Scratch("plain") + "same_size";
  fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
  std::vector<uint8_t> buffer(fs::file_size(copy));
  for (auto _ : state) {
    const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    benchmark::DoNotOptimize(::read(fd, buffer.data(), buffer.size()));
    ::close(fd);
  }
}

const Dib& Large() {
  static const Dib d = Photo(6000, 4000, 3);
  return d;
}

void ScaleShrink(benchmark::State& state) {
  const Dib& d = Large();
  const ThumbnailSize size = FitThumbnail(6000, 4000, 96, 96);
  std::vector<uint8_t> out(ThumbnailStride(size.width) * size_t(size.height));
  for (auto _ : state) {
    ScaleRows24(DibGetBits(d), 6000, 4000, DibStride(d), out.data(), size.width, size.height,
                ThumbnailStride(size.width));
    benchmark::DoNotOptimize(out.data());
  }
}

void OpenCvArea(benchmark::State& state) {
  const Dib& d = Large();
  cv::setNumThreads(1);
  const cv::Mat source(4000, 6000, CV_8UC3, const_cast<uint8_t*>(DibGetBits(d)), DibStride(d));
  const ThumbnailSize size = FitThumbnail(6000, 4000, 96, 96);
  cv::Mat out;
  for (auto _ : state) {
    cv::resize(source, out, cv::Size(size.width, size.height), 0, 0, cv::INTER_AREA);
    benchmark::DoNotOptimize(out.data);
  }
}

BENCHMARK(LoaderPassEmptyCache)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PlainDecodeAndResize)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(LoaderPassFromCache)->Unit(benchmark::kMillisecond);
BENCHMARK(CacheHit)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainRead)->Unit(benchmark::kMicrosecond);
BENCHMARK(ScaleShrink)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenCvArea)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
