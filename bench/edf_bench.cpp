// The focus-stacking engine next to enfuse and align_image_stack, each run as a process
// in the same run on the same files. Figures are printed, never asserted.
//
// Fusion: a synthetic focus series of 8 frames of 2048 x 1536 (a known sharp picture
// over a tilted plane of depths), written as TIFF files. The engine's file job by each
// method and its in-memory job by each method, next to enfuse with contrast weights
// only and a hard mask on the same files. Beside each time: the PSNR of the result
// against the sharp picture and its Tenengrad sharpness (mean squared Sobel gradient
// of Y), each also as a ratio ours / enfuse. Goal for methods 0 and 1 (the pyramid
// fusions, enfuse's own kind): time ratio below 1.0 at PSNR and sharpness ratios of at
// least 1.0.
//
// Live focus stacking: pixwork's live engine by each mode on the same 8 frames, pushed
// one by one as a camera would (each after the previous one was fused), next to the
// same enfuse run; the same PSNR and Tenengrad figures and ratios.
//
// Alignment: 8 frames of one picture, each shifted, scaled and rotated against the one
// before. The stacker's alignment alone (shift + scale, and with rotation) on the
// loaded frames, next to `align_image_stack -a` on the same frames as files (its time
// includes reading and writing them), as it is and with -m (the magnification fit that
// the scaled frames need). Both bring every frame onto the last one (the peer gets the
// files in reverse and in the given order, since it aligns to its first); the residual
// registration error is the mean absolute difference, in levels, between each aligned
// frame and the last one away from the borders. Goal: time ratio <= 1.0 at a residual
// no larger than the peer's.
#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <thread>
#include <string>
#include <vector>

#include "edf_engine.h"
#include "edf_focus_series.h"
#include "edf_stacker.h"
#include "edf_stacker_fixture.h"
#include "pixwork/live/live_edf.h"
#include "rastio/dib_block.h"
#include "rastio/rastio.h"

namespace {

using edf_test::CallbackLog;
using edf_test::Rows;

constexpr int32_t kWidth = 2048;
constexpr int32_t kHeight = 1536;
constexpr int kFrames = 8;
constexpr int32_t kAlignBorder = 64;  // left out of the residual: filled-in borders

namespace fs = std::filesystem;

const fs::path& Folder() {
  static const fs::path dir = [] {
    fs::path d = fs::temp_directory_path() / ("edf_bench." + std::to_string(getpid()));
    fs::create_directories(d);
    return d;
  }();
  return dir;
}

// 24-bit rows into a TIFF file through Rastio; false when the save fails.
bool WriteTiff(const Rows& rows, const fs::path& path) {
  rastio::DibPtr dib = rastio::AllocDib(kWidth, kHeight, 24);
  const auto layout = dib_layout::LayoutOf(*dib);
  std::memcpy(rastio::PixelsOf(dib.get(), layout), rows.data(), rows.size());
  return Rastio_Save(path.c_str(), dib.get(), nullptr) != 0;
}

// A picture file read back through Rastio as 24-bit rows (an alpha channel dropped);
// empty when it cannot be read or has another size.
Rows ReadTiff(const fs::path& path) {
  ImageInfo info{};
  BITMAPINFOHEADER* dib = Rastio_Open(path.c_str(), &info);
  Rows rows;
  if (dib == nullptr) return rows;
  const uint16_t bits = dib->biBitCount;
  if (dib->biWidth == kWidth && std::abs(dib->biHeight) == kHeight && (bits == 24 || bits == 32)) {
    const auto layout = dib_layout::LayoutOf(*dib);
    const uint8_t* pixels = rastio::PixelsOf(dib, layout);
    rows = edf_test::MakeRows(kWidth, kHeight, [&](int x, int y) {
      const uint8_t* p = pixels + size_t(y) * layout.stride + size_t(x) * (bits / 8);
      return std::array<int, 3>{p[0], p[1], p[2]};
    });
  }
  Rastio_Free(dib);
  return rows;
}

cv::Mat MatOf(const Rows& rows) {
  return cv::Mat(kHeight, kWidth, CV_8UC3, const_cast<uint8_t*>(rows.data()), EdfStride(kWidth));
}

// Tenengrad: the mean of the squared Sobel gradient of Y.
double Tenengrad(const Rows& rows) {
  cv::Mat y, gx, gy;
  cv::cvtColor(MatOf(rows), y, cv::COLOR_BGR2GRAY);
  y.convertTo(y, CV_32F);
  cv::Sobel(y, gx, CV_32F, 1, 0, 3);
  cv::Sobel(y, gy, CV_32F, 0, 1, 3);
  return cv::mean(gx.mul(gx) + gy.mul(gy))[0];
}

// Runs a shell command, timing it; nullopt when it fails.
std::optional<double> TimedProcess(const std::string& command) {
  const auto start = std::chrono::steady_clock::now();
  const int rc = std::system((command + " > /dev/null 2>&1").c_str());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (rc != 0) {
    std::printf("peer failed (exit %d): %s\n", rc, command.c_str());
    return std::nullopt;
  }
  return seconds;
}

template <class Work>
double Timed(Work work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string Quoted(const fs::path& p) { return "'" + p.string() + "'"; }

// ---- fusion ----

const edf_test::FocusSeries& Series() {
  static const edf_test::FocusSeries series = edf_test::MakeFocusSeries(kWidth, kHeight, kFrames);
  return series;
}

const std::vector<std::string>& SeriesFiles() {
  static const std::vector<std::string> paths = [] {
    std::vector<std::string> p;
    for (int k = 0; k < kFrames; ++k) {
      p.push_back((Folder() / ("focus" + std::to_string(k) + ".tif")).string());
      if (!WriteTiff(Series().frames[size_t(k)], p.back())) std::printf("cannot write %s\n", p.back().c_str());
    }
    return p;
  }();
  return paths;
}

// The option words of each method, as the quality test uses them.
struct Method {
  int32_t mode;
  EdfOptions options;
};
constexpr Method kMethods[] = {
    {0, {{100, 100, 100, 0, 0, 10}}},
    {1, {{100, 100, 100, 0, 0, 10}}},
    {2, {{1, 0, 0, 0, 0, 0}}},
    {3, {{3, 5, 250, 750, 5, 10}}},
};

struct Fused {
  double seconds = 0;
  int32_t code = 12345;
  Rows rows;
};

// name -> the last run's time and result.
std::map<std::string, Fused>& FusionRuns() {
  static std::map<std::string, Fused> runs;
  return runs;
}

Fused StackFiles(const Method& m) {
  std::vector<const char*> paths;
  for (const std::string& p : SeriesFiles()) paths.push_back(p.c_str());
  CallbackLog log;
  Fused f;
  f.seconds = Timed([&] {
    edf_submit_files(paths.data(), paths.size(), m.mode, &m.options, CallbackLog::Callback, log.User());
    log.WaitFinal();
  });
  f.code = log.Last().code;
  if (f.code == kEdfDone && log.result.size() > 40) f.rows.assign(log.result.begin() + 40, log.result.end());
  return f;
}

Fused StackImages(const Method& m) {
  const auto frames = edf_test::Pointers(Series().frames);
  Fused f;
  f.rows.assign(EdfStride(kWidth) * size_t(kHeight), 0);
  CallbackLog log;
  f.seconds = Timed([&] {
    edf_submit_images(frames.data(), frames.size(), kWidth, kHeight, m.mode, &m.options, f.rows.data(),
                      CallbackLog::Callback, log.User());
    log.WaitFinal();
  });
  f.code = log.Last().code;
  if (f.code != kEdfDone) f.rows.clear();
  return f;
}

Fused Enfuse() {
  const fs::path out = Folder() / "enfuse.tif";
  fs::remove(out);
  std::string command = "enfuse --exposure-weight=0 --saturation-weight=0 --contrast-weight=1 --hard-mask -o " +
                        Quoted(out);
  for (const std::string& p : SeriesFiles()) command += " " + Quoted(p);
  Fused f;
  const std::optional<double> seconds = TimedProcess(command);
  if (!seconds) return f;
  f.seconds = *seconds;
  f.rows = ReadTiff(out);
  f.code = f.rows.empty() ? -1 : kEdfDone;
  return f;
}

// The live engine's mode on the series, frame by frame; its result read back.
Fused StackLive(int32_t mode) {
  Fused f;
  void* engine = pixwork_edf_new(mode, nullptr, nullptr, nullptr);
  if (engine == nullptr) return f;
  pixwork_edf_start(engine);
  f.seconds = Timed([&] {
    for (const Rows& frame : Series().frames) {
      EdfPushFrame(engine, const_cast<uint8_t*>(frame.data()), kWidth, kHeight, 8, 0);
      while (!pixwork::live::EdfIdleForTest(engine)) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
  });
  f.rows.assign(EdfStride(kWidth) * size_t(kHeight), 0);
  f.code = pixwork_edf_readdata(engine, f.rows.data(), int32_t(EdfStride(kWidth)));
  if (f.code != 0) f.rows.clear();
  pixwork_edf_delete(engine);
  return f;
}

void RegisterRun(const std::string& name, std::function<Fused()> run) {
  benchmark::RegisterBenchmark(name.c_str(),
                               [name, run](benchmark::State& state) {
                                 for (auto _ : state) {
                                   Fused f = run();
                                   state.SetIterationTime(f.seconds);
                                   FusionRuns()[name] = std::move(f);
                                 }
                               })
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1)
      ->UseManualTime();
}

// Each method's file job runs before its in-memory job, so method 3's file figure
// includes the one-off measured plan of its transform at this size.
void RegisterFusion() {
  RegisterRun("enfuse/files", Enfuse);
  for (const Method& m : kMethods) {
    RegisterRun("edf/files/method" + std::to_string(m.mode), [m] { return StackFiles(m); });
    RegisterRun("edf/images/method" + std::to_string(m.mode), [m] { return StackImages(m); });
  }
  for (int32_t mode : {0, 1, 2}) RegisterRun("live/mode" + std::to_string(mode), [mode] { return StackLive(mode); });
}

void PrintFusion() {
  const edf_test::FocusSeries& s = Series();
  double best = 0;
  for (const Rows& f : s.frames) best = std::max(best, edf_test::Psnr(s, f));
  std::printf("\nfocus stacking, %d frames of %d x %d (best single frame %.2f dB, sharp picture Tenengrad %.0f)\n",
              kFrames, kWidth, kHeight, best, Tenengrad(s.sharp));
  const auto& runs = FusionRuns();
  const auto peer = runs.find("enfuse/files");
  const bool havePeer = peer != runs.end() && !peer->second.rows.empty();
  double peerPsnr = 0, peerSharp = 0;
  if (havePeer) {
    peerPsnr = edf_test::Psnr(s, peer->second.rows);
    peerSharp = Tenengrad(peer->second.rows);
    std::printf("  %-22s %9.0f ms  PSNR %6.2f dB  Tenengrad %8.0f\n", "enfuse (process)", peer->second.seconds * 1e3,
                peerPsnr, peerSharp);
  } else {
    std::printf("  enfuse: not run\n");
  }
  std::vector<std::string> names;
  for (const char* job : {"files", "images"}) {
    for (const Method& m : kMethods) names.push_back(std::string("edf/") + job + "/method" + std::to_string(m.mode));
  }
  for (int32_t mode : {0, 1, 2}) names.push_back("live/mode" + std::to_string(mode));
  for (const std::string& name : names) {
    const auto it = runs.find(name);
    if (it == runs.end()) continue;
    const Fused& f = it->second;
    if (f.rows.empty()) {
      std::printf("  %-22s ended with code %d\n", name.c_str(), f.code);
      continue;
    }
    const double psnr = edf_test::Psnr(s, f.rows), sharp = Tenengrad(f.rows);
    std::printf("  %-22s %9.0f ms  PSNR %6.2f dB  Tenengrad %8.0f", name.c_str(), f.seconds * 1e3, psnr, sharp);
    if (havePeer) {
      std::printf("  | ours/enfuse: time %.2f  PSNR %.3f  sharpness %.3f", f.seconds / peer->second.seconds,
                  psnr / peerPsnr, sharp / peerSharp);
    }
    std::printf("\n");
  }
}

// ---- alignment ----

constexpr double kPi = 3.14159265358979;
// Frame k against frame k - 1.
constexpr double kShiftX = 3, kShiftY = -2, kScale = 1.003, kAngleDegrees = 0.2;

// Frame k is the picture at c + s^k R(k a)(q - c) + k d: each frame shifted, scaled and
// rotated against the one before.
const std::vector<Rows>& AlignSeries() {
  static const std::vector<Rows> frames = [] {
    constexpr int32_t border = 120;
    const int32_t bigW = kWidth + 2 * border, bigH = kHeight + 2 * border;
    const Rows texture = edf_test::Texture(bigW, bigH, 77);
    cv::Mat picture;
    cv::GaussianBlur(cv::Mat(bigH, bigW, CV_8UC3, const_cast<uint8_t*>(texture.data()), EdfStride(bigW)), picture,
                     cv::Size(0, 0), 3.0);
    std::vector<Rows> out;
    const double cx = kWidth / 2.0, cy = kHeight / 2.0;
    for (int k = 0; k < kFrames; ++k) {
      const double s = std::pow(kScale, k), a = k * kAngleDegrees * kPi / 180;
      const double c = s * std::cos(a), n = s * std::sin(a);
      // Frame pixel q -> picture point, for WARP_INVERSE_MAP.
      const cv::Matx23d map(c, -n, cx - c * cx + n * cy + k * kShiftX + border,  //
                            n, c, cy - n * cx - c * cy + k * kShiftY + border);
      Rows rows(EdfStride(kWidth) * size_t(kHeight), 0);
      cv::Mat frame(kHeight, kWidth, CV_8UC3, rows.data(), EdfStride(kWidth));
      cv::warpAffine(picture, frame, map, frame.size(), cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_REFLECT);
      out.push_back(std::move(rows));
    }
    return out;
  }();
  return frames;
}

// Mean absolute difference between frames 0..6 and frame 7, away from the borders.
double Residual(const std::function<Rows(int)>& aligned) {
  const cv::Rect inner(kAlignBorder, kAlignBorder, kWidth - 2 * kAlignBorder, kHeight - 2 * kAlignBorder);
  const Rows& last = AlignSeries().back();
  double sum = 0;
  for (int k = 0; k + 1 < kFrames; ++k) {
    const Rows frame = aligned(k);
    if (frame.empty()) return -1;
    cv::Mat difference;
    cv::absdiff(MatOf(frame)(inner), MatOf(last)(inner), difference);
    const cv::Scalar channels = cv::mean(difference);
    sum += (channels[0] + channels[1] + channels[2]) / 3;
  }
  return sum / (kFrames - 1);
}

// The peer as asked for (shift and rotation only), and with -m, which also fits each
// frame's magnification as focus stacks need.
const std::string kPeerFlags[] = {"", "-m"};

struct Aligned {
  double seconds = 0;
  double residual = -1;
};
std::map<std::string, Aligned>& AlignRuns() {
  static std::map<std::string, Aligned> runs;
  return runs;
}

// The stacker's alignment alone, on frames already loaded (not timed).
void OursAlign(benchmark::State& state, int32_t alignment) {
  for (auto _ : state) {
    edf_test::StackerFixture f;
    if (!f.Load(AlignSeries(), kWidth, kHeight)) {
      state.SkipWithError("the stacker could not load the frames");
      return;
    }
    Aligned a;
    a.seconds = Timed([&] { f.stacker.AlignFrames(alignment, 10); });
    state.SetIterationTime(a.seconds);
    a.residual = Residual([&](int k) { return f.Interior(k); });
    AlignRuns()["edf/align/mode" + std::to_string(alignment)] = a;
  }
}

// `flags` beside -a; the given order is kept so that the reference is the last frame.
void PeerAlign(benchmark::State& state, const std::string& flags) {
  std::vector<fs::path> in;
  for (int k = 0; k < kFrames; ++k) {
    in.push_back(Folder() / ("align" + std::to_string(k) + ".tif"));
    if (!WriteTiff(AlignSeries()[size_t(k)], in.back())) {
      state.SkipWithError("cannot write the alignment frames");
      return;
    }
  }
  const fs::path prefix = Folder() / "aligned";
  for (auto _ : state) {
    std::string command = "align_image_stack --use-given-order " + flags + " -a " + Quoted(prefix);
    for (int k = kFrames - 1; k >= 0; --k) command += " " + Quoted(in[size_t(k)]);
    const std::optional<double> seconds = TimedProcess(command);
    if (!seconds) {
      state.SkipWithError("align_image_stack missing or failed");
      return;
    }
    state.SetIterationTime(*seconds);
    Aligned a;
    a.seconds = *seconds;
    // Output j is input j, that is frame 7 - j.
    a.residual = Residual([&](int k) {
      char name[32];
      std::snprintf(name, sizeof name, "%04d.tif", kFrames - 1 - k);
      return ReadTiff(prefix.string() + name);
    });
    AlignRuns()["align_image_stack " + flags] = a;
  }
}

void RegisterAlignment() {
  for (int32_t alignment : {1, 2}) {
    benchmark::RegisterBenchmark(("edf/align/mode" + std::to_string(alignment)).c_str(),
                                 [alignment](benchmark::State& s) { OursAlign(s, alignment); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseManualTime();
  }
  for (const std::string& flags : kPeerFlags) {
    benchmark::RegisterBenchmark(("align_image_stack/" + flags).c_str(),
                                 [flags](benchmark::State& s) { PeerAlign(s, flags); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseManualTime();
  }
}

void PrintAlignment() {
  const double unaligned = Residual([](int k) { return AlignSeries()[size_t(k)]; });
  std::printf(
      "\nalignment, %d frames of %d x %d, each shifted (%.0f, %.0f), scaled %.3f and rotated %.1f degrees against "
      "the one before; residual: mean |frame - last frame| in levels (unaligned %.2f)\n",
      kFrames, kWidth, kHeight, kShiftX, kShiftY, kScale, kAngleDegrees, unaligned);
  const auto& runs = AlignRuns();
  for (const std::string& flags : kPeerFlags) {
    const auto it = runs.find("align_image_stack " + flags);
    if (it == runs.end() || it->second.residual < 0) {
      std::printf("  align_image_stack %s: missing or failed, no peer figures\n", flags.c_str());
    } else {
      std::printf("  %-30s %9.0f ms  residual %6.2f\n", ("align_image_stack -a " + flags).c_str(),
                  it->second.seconds * 1e3, it->second.residual);
    }
  }
  // Ratios against the peer with -m, which solves the same problem as ours.
  const auto peer = runs.find("align_image_stack -m");
  const bool havePeer = peer != runs.end() && peer->second.residual >= 0;
  for (const char* name : {"edf/align/mode1", "edf/align/mode2"}) {
    const auto it = runs.find(name);
    if (it == runs.end()) continue;
    std::printf("  %-30s %9.0f ms  residual %6.2f", name, it->second.seconds * 1e3, it->second.residual);
    if (havePeer) {
      std::printf("  | ours/peer -m: time %.2f  residual %.3f", it->second.seconds / peer->second.seconds,
                  it->second.residual / peer->second.residual);
    }
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  edf_engine_start();
  Series();
  SeriesFiles();
  AlignSeries();
  RegisterFusion();
  RegisterAlignment();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  edf_engine_stop();
  PrintFusion();
  PrintAlignment();
  fs::remove_all(Folder());
  return 0;
}
