// The viewer's file readers and writers next to the library calls they are built on,
// in the same run: FITS open/save vs cfitsio alone on the same buffer (a mosaic: with
// the demosaic export), a SER frame vs pread + the demosaic export, a packed TFT vs
// BZ2_bzRead of the same stream.
// Files go to /dev/shm when it exists, so the disk does not set the figures.
// The readers run twice: as the viewer runs them (a picture's block goes back to the
// picture block pool and serves the next one) and with the pool off (every picture a
// fresh block from the kernel, as the first picture of a session is).
#include <benchmark/benchmark.h>

#include <bzlib.h>
#include <fcntl.h>
#include <fitsio.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "imaging/bayer_patterns.h"
#include "imaging/dib_fixtures.h"
#include "imaging/fits_files.h"
#include "imaging/picture_block_pool.h"
#include "imaging/ser_reader.h"
#include "imaging/tft_reader.h"
#include "ostrel.h"
#include "rastio/tft_format.h"

namespace {

namespace fs = std::filesystem;
using namespace kestrix;

std::string Scratch(const std::string& name) {
  const fs::path dir = fs::exists("/dev/shm") ? fs::path("/dev/shm") / "kx_image_files_bench"
                                               : fs::temp_directory_path() / "kx_image_files_bench";
  fs::create_directories(dir);
  return (dir / name).string();
}

// A smooth picture with mild noise, deep (three 16-bit samples), grey or colour.
Dib DeepPicture(int w, int h, bool grey) {
  Dib d = fixtures::Blank(w, h, 48);
  std::mt19937 rng(5);
  uint8_t* bits = DibGetBits(d);
  const size_t stride = dib_layout::Stride(w, 48);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(bits + size_t(y) * stride);
    for (int x = 0; x < w; ++x) {
      const uint16_t base = uint16_t((x * 7 + y * 5) + (rng() & 63));
      for (int c = 0; c < 3; ++c) row[3 * x + c] = grey ? base : uint16_t(base + c * 1000);
    }
  }
  return d;
}

// The FITS planes of a picture as cfitsio takes them (one or three planes of u16).
std::vector<uint16_t> Planes(const Dib& d, int planes) {
  const size_t w = d.width(), h = d.height();
  std::vector<uint16_t> out(w * h * size_t(planes));
  const size_t stride = dib_layout::Stride(int32_t(w), 48);
  for (size_t i = 0; i < h; ++i) {
    const auto* row = reinterpret_cast<const uint16_t*>(DibGetBits(d) + (h - 1 - i) * stride);
    for (size_t x = 0; x < w; ++x)
      for (int p = 0; p < planes; ++p) out[size_t(p) * w * h + i * w + x] = row[3 * x + 2 - p];
  }
  return out;
}

void FitsSave(benchmark::State& state, bool grey) {
  const Dib d = DeepPicture(4096, 4096, grey);
  const std::string path = Scratch(grey ? "grey.fits" : "colour.fits");
  for (auto _ : state) benchmark::DoNotOptimize(SaveFitsImage(path, d, {}, grey));
}

void CfitsioSave(benchmark::State& state, bool grey) {
  const Dib d = DeepPicture(4096, 4096, grey);
  const int planes = grey ? 1 : 3;
  const std::vector<uint16_t> samples = Planes(d, planes);
  const std::string path = Scratch(grey ? "grey_peer.fits" : "colour_peer.fits");
  for (auto _ : state) {
    ::unlink(path.c_str());
    int status = 0;
    fitsfile* f = nullptr;
    long axes[3] = {4096, 4096, 3};
    fits_create_diskfile(&f, path.c_str(), &status);
    fits_create_img(f, USHORT_IMG, planes == 1 ? 2 : 3, axes, &status);
    fits_write_img(f, TUSHORT, 1, LONGLONG(samples.size()), const_cast<uint16_t*>(samples.data()), &status);
    fits_close_file(f, &status);
    benchmark::DoNotOptimize(status);
  }
}

// Turns the shared picture block pool off for one benchmark, and on again after it.
class PoolOff {
 public:
  explicit PoolOff(bool off) : off_(off) {
    if (off_) PictureBlockPool::Shared().SetCap(0);
  }
  ~PoolOff() {
    if (off_) PictureBlockPool::Shared().SetCap(PictureBlockPool::kDefaultCapBytes);
  }
  PoolOff(const PoolOff&) = delete;
  PoolOff& operator=(const PoolOff&) = delete;

 private:
  bool off_;
};

void FitsOpen(benchmark::State& state, bool grey, bool noPool) {
  const std::string path = Scratch(grey ? "grey_open.fits" : "colour_open.fits");
  SaveFitsImage(path, DeepPicture(4096, 4096, grey), {}, grey);
  const PoolOff pool(noPool);
  if (!noPool) OpenFitsImage(path);  // the pool's steady state: a picture of this size was read before
  for (auto _ : state) benchmark::DoNotOptimize(OpenFitsImage(path));
}

// The peer's read: every sample of the file's image with one cfitsio call.
void CfitsioRead(const std::string& path, std::vector<uint16_t>& samples) {
  int status = 0;
  fitsfile* f = nullptr;
  long first[3] = {1, 1, 1};
  fits_open_diskfile(&f, path.c_str(), READONLY, &status);
  fits_read_pix(f, TUSHORT, first, LONGLONG(samples.size()), nullptr, samples.data(), nullptr, &status);
  fits_close_file(f, &status);
}

void CfitsioOpen(benchmark::State& state, bool grey) {
  const std::string path = Scratch(grey ? "grey_open.fits" : "colour_open.fits");
  SaveFitsImage(path, DeepPicture(4096, 4096, grey), {}, grey);
  std::vector<uint16_t> samples(size_t(4096) * 4096 * (grey ? 1 : 3));
  for (auto _ : state) {
    CfitsioRead(path, samples);
    benchmark::DoNotOptimize(samples.data());
  }
}

// A 16-bit mosaic frame of 4096 x 4096 written as the capture writes it.
std::string BayerFits() {
  const std::string path = Scratch("bayer_open.fits");
  constexpr int32_t kSide = 4096;
  std::vector<uint8_t> record(40 + size_t(kSide) * kSide * 2);
  BITMAPINFOHEADER hdr{};
  hdr.biSize = 40;
  hdr.biWidth = kSide;
  hdr.biHeight = kSide;
  hdr.biBitCount = 16;
  hdr.biCompression = FourCc("RGGB");
  std::memcpy(record.data(), &hdr, 40);
  std::mt19937 rng(7);
  for (size_t i = 40; i < record.size(); i += 2) {
    const uint16_t v = uint16_t((i / 2 % kSide) * 13 + (rng() & 255));
    std::memcpy(record.data() + i, &v, 2);
  }
  SaveFitsBayer(path, *reinterpret_cast<const BITMAPINFOHEADER*>(record.data()), {});
  return path;
}

void FitsOpenBayer(benchmark::State& state) {
  BindDemosaic(&Ostrel_deBayerV2);
  const std::string path = BayerFits();
  OpenFitsImage(path);  // the pool's steady state, as for the other pictures
  for (auto _ : state) benchmark::DoNotOptimize(OpenFitsImage(path));
}

// cfitsio's read of the mosaic and the demosaic export, into warm buffers.
void CfitsioOpenDemosaic(benchmark::State& state) {
  const std::string path = BayerFits();
  std::vector<uint16_t> samples(size_t(4096) * 4096);
  std::vector<uint8_t> out(dib_layout::Stride(4096, 48) * 4096);
  for (auto _ : state) {
    CfitsioRead(path, samples);
    Ostrel_deBayerV2(FourCc("GRBG"), 4096, 4096, samples.data(), out.data(), 16, 48);
    benchmark::DoNotOptimize(out.data());
  }
}

constexpr uint32_t kSerW = 4096, kSerH = 2160;

std::string SerFile() {
  const std::string path = Scratch("frames.ser");
  if (fs::exists(path)) return path;
  std::vector<uint8_t> bytes(178, 0);
  std::memcpy(bytes.data(), "LUCAM-RECORDER", 14);
  const uint32_t fields[] = {8, 0, kSerW, kSerH, 12, 2};
  std::memcpy(bytes.data() + 18, fields, sizeof fields);
  std::mt19937 rng(3);
  for (size_t i = 0; i < size_t(kSerW) * kSerH * 2; ++i) {
    const uint16_t v = uint16_t(rng() & 0x0FFF);
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

void SerFrame(benchmark::State& state, bool noPool) {
  BindDemosaic(&Ostrel_deBayerV2);
  const PoolOff pool(noPool);
  kestrix::SerFile ser;
  if (SerOpen(SerFile(), ser) != kSerOk) {
    state.SkipWithError("SerOpen failed");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(SerReadFrame(ser, kSerFirst));
}

void PreadDemosaic(benchmark::State& state) {
  const int fd = ::open(SerFile().c_str(), O_RDONLY);
  std::vector<uint8_t> frame(size_t(kSerW) * kSerH * 2);
  std::vector<uint8_t> out(dib_layout::Stride(int32_t(kSerW), 48) * kSerH);
  for (auto _ : state) {
    benchmark::DoNotOptimize(::pread(fd, frame.data(), frame.size(), 178));
    Ostrel_deBayerV2(FourCc("GRBG"), int32_t(kSerW), int32_t(kSerH), frame.data(), out.data(), 12, 48);
    benchmark::DoNotOptimize(out.data());
  }
  ::close(fd);
}

class NullSink : public TftViewSink {
 public:
  void SetTftForm(uint32_t) override {}
  void ClearImageInfo() override {}
  kestrix::TftZoom CalcFitZoom(int, int) override { return {}; }
  void SetZoom(kestrix::TftZoom) override {}
  void TakeDib(Dib d) override { benchmark::DoNotOptimize(d.data()); }
  void UpdateImageLayout(uint32_t) override {}
  void LoadFromCFile(ByteSource&, uint64_t) override {}
  void LoadFromFile(ByteSource&, uint64_t) override {}
  double LoadFromBuffer(const uint8_t*, size_t) override { return 0; }
  void SetResolution(double) override {}
};

std::string PackedTft() {
  const std::string path = Scratch("picture.tft");
  if (fs::exists(path)) return path;
  Dib d = fixtures::Blank(4096, 3072, 24);
  uint8_t* bits = DibGetBits(d);
  std::mt19937 rng(9);
  for (size_t i = 0; i < size_t(4096) * 3 * 3072; ++i) bits[i] = uint8_t((i / 3 % 4096) / 16 + (rng() & 7));
  const auto bytes = tft::Write(&d.header(), tft::Form::Packed, 100, {});
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

void TftPacked(benchmark::State& state) {
  const std::string path = PackedTft();
  NullSink sink;
  std::string message;
  for (auto _ : state) benchmark::DoNotOptimize(ReadTftPacked(sink, path, message));
}

void Bz2Read(benchmark::State& state) {
  const std::string path = PackedTft();
  std::vector<uint8_t> out(54 + size_t(4096) * 3 * 3072 + 4);
  for (auto _ : state) {
    FILE* f = std::fopen(path.c_str(), "rb");
    int bzerror = 0;
    BZFILE* bz = BZ2_bzReadOpen(&bzerror, f, 0, 0, nullptr, 0);
    benchmark::DoNotOptimize(BZ2_bzRead(&bzerror, bz, out.data(), int(out.size())));
    BZ2_bzReadClose(&bzerror, bz);
    std::fclose(f);
  }
}

BENCHMARK_CAPTURE(FitsSave, grey16, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CfitsioSave, grey16_peer, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FitsSave, colour16, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CfitsioSave, colour16_peer, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FitsOpen, grey16, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FitsOpen, grey16_no_pool, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CfitsioOpen, grey16_peer, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FitsOpen, colour16, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(FitsOpen, colour16_no_pool, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(CfitsioOpen, colour16_peer, false)->Unit(benchmark::kMillisecond);
BENCHMARK(FitsOpenBayer)->Unit(benchmark::kMillisecond);
BENCHMARK(CfitsioOpenDemosaic)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SerFrame, pooled, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SerFrame, no_pool, true)->Unit(benchmark::kMillisecond);
BENCHMARK(PreadDemosaic)->Unit(benchmark::kMillisecond);
BENCHMARK(TftPacked)->Unit(benchmark::kMillisecond);
BENCHMARK(Bz2Read)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
