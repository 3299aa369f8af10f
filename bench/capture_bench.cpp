// Stills of live capture, each figure beside its peer in the same run:
//   * GrabImage of a 3840 x 2160 frame in RGB24 and RGB48 (buffer, engine copy, header)
//     vs one memcpy of the same bytes. Goal: a grab <= 1.5 memcpy. The engine's copy
//     is a memcpy of a prepared frame, so the figure is the grab's own cost on top.
//   * WriteRawStill of a 16-bit 3840 x 2160 frame (stretched, big-endian, through a
//     temporary file renamed over the target) vs dd writing the same byte count with
//     O_DIRECT to the same file system (CAPTURE_BENCH_DIR, default /var/tmp: tmpfs has
//     no O_DIRECT). Goal: >= 0.8x dd.
//   * The live view's paints per second while a capture grabs the live picture every
//     200 ms (a simulated 3840 x 2160 colour camera, SIM-M157C unless OSTREL_SIMULATE
//     names another), beside the camera's frame rate; the memcpy rows above are the
//     floor of one frame's copy. Goal: the live view keeps the camera's rate.
#include <benchmark/benchmark.h>

#include <QImage>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "capture/raw_still_writer.h"
#include "capture/still_capture.h"
#include "live_camera_bench.h"
#include "live_view_bench.h"
#include "qt_bench_main.h"
#include "rastio/dib_layout.h"

namespace {

using namespace kestrix;

constexpr int32_t kWidth = 3840, kHeight = 2160;

std::string BenchDir() {
  const char* d = std::getenv("CAPTURE_BENCH_DIR");
  return d != nullptr && *d != '\0' ? d : "/var/tmp";
}

// A frame as the engine would write it: header and bottom-up rows with structure.
const std::vector<uint8_t>& Frame(int bits) {
  static std::vector<uint8_t> frames[2];
  std::vector<uint8_t>& f = frames[bits == 48 ? 1 : 0];
  if (f.empty()) {
    const size_t stride = (size_t(bits) * kWidth + 31) / 32 * 4;
    f.resize(40 + stride * kHeight);
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = kWidth;
    h.biHeight = kHeight;
    h.biPlanes = 1;
    h.biBitCount = uint16_t(bits);
    std::memcpy(f.data(), &h, 40);
    for (size_t i = 40; i < f.size(); ++i) f[i] = uint8_t(i * 2654435761u >> 13);
  }
  return f;
}

void Grab(benchmark::State& state, int format) {
  const std::vector<uint8_t>& frame = Frame(format == kCaptureRgb48 ? 48 : 24);
  GrabRequest r;
  r.format = format;
  r.liveWidth = kWidth;
  r.liveHeight = kHeight;
  const EngineGrab engine = [&frame](void* buffer, FrameInfo*, uint64_t length, int32_t, int32_t, const RECT&) {
    if (length < frame.size()) return uint64_t(0);
    std::memcpy(buffer, frame.data(), frame.size());
    return uint64_t(frame.size());
  };
  for (auto _ : state) {
    GrabResult g = GrabImage(r, engine);
    if (!g) {
      state.SkipWithError("grab failed");
      return;
    }
    benchmark::DoNotOptimize(g.picture.data());
  }
  state.SetBytesProcessed(int64_t(frame.size()) * int64_t(state.iterations()));
}

void Memcpy(benchmark::State& state, int bits) {
  const std::vector<uint8_t>& frame = Frame(bits);
  std::vector<uint8_t> out(frame.size());
  for (auto _ : state) {
    std::memcpy(out.data(), frame.data(), frame.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(frame.size()) * int64_t(state.iterations()));
}

void BM_GrabImage_Rgb24(benchmark::State& state) { Grab(state, kCaptureRgb24); }
void BM_Memcpy_Rgb24(benchmark::State& state) { Memcpy(state, 24); }
void BM_GrabImage_Rgb48(benchmark::State& state) { Grab(state, kCaptureRgb48); }
void BM_Memcpy_Rgb48(benchmark::State& state) { Memcpy(state, 48); }

constexpr size_t kRawBytes = size_t(kWidth) * kHeight * 2;

void BM_WriteRawStill_16bit(benchmark::State& state) {
  std::vector<uint8_t> frame(40 + kRawBytes);
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = kWidth;
  h.biHeight = kHeight;
  h.biBitCount = 12;
  std::memcpy(&h.biCompression, "RGGB", 4);
  std::memcpy(frame.data(), &h, 40);
  for (size_t i = 40; i < frame.size(); i += 2) frame[i] = uint8_t(i), frame[i + 1] = uint8_t(i >> 9) & 0x0F;
  RawSaveOptions options = DefaultRawSaveOptions();
  options.byteOrder = 1;
  options.zeroPadding = 1;
  ImageInfo info{};
  const std::string path = BenchDir() + "/capture_bench.raw";
  for (auto _ : state) {
    if (!WriteRawStill(path, frame, info, options)) {
      state.SkipWithError("write failed");
      return;
    }
  }
  state.SetBytesProcessed(int64_t(kRawBytes) * int64_t(state.iterations()));
  ::unlink(path.c_str());
}

void BM_Dd_Direct(benchmark::State& state) {
  const std::string path = BenchDir() + "/capture_bench.dd";
  // One block of the raw file's size (a multiple of 512, as O_DIRECT needs).
  const std::string command = "dd if=/dev/zero of=" + path + " bs=" + std::to_string(kRawBytes) +
                              " count=1 oflag=direct status=none";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError(("failed: " + command).c_str());
      return;
    }
  }
  state.SetBytesProcessed(int64_t(kRawBytes) * int64_t(state.iterations()));
  ::unlink(path.c_str());
}

// Each iteration paints the newest frame into a 1280 x 720 view at the fitted zoom;
// every 200 ms of real time the live picture is grabbed as Capture Image grabs it.
void BM_LiveViewWhileCapturing(benchmark::State& state) {
  bench_live::LiveCamera camera;
  if (!bench_live::StartLiveCamera(state, camera)) return;
  const HVgrab engine = camera.engine;
  bench_live::LiveView view(engine, camera.width, camera.height);
  GrabRequest request;
  request.format = kCaptureRgb24;
  request.liveWidth = camera.width;
  request.liveHeight = camera.height;
  const auto grab = [engine](void* buffer, FrameInfo* info, uint64_t length, int32_t format, int32_t still,
                             const RECT& c) {
    return vgrab_grab(engine, buffer, info, length, format, still, c.left, c.top, c.right, c.bottom);
  };

  using Clock = std::chrono::steady_clock;
  Clock::time_point nextCapture = Clock::now();
  int64_t frames = 0, captures = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(view.Paint().constBits());
    frames += vgrab_take_frames(engine);
    if (Clock::now() >= nextCapture) {
      const GrabResult grabbed = GrabImage(request, grab);
      benchmark::DoNotOptimize(grabbed.picture.header());
      captures += grabbed ? 1 : 0;
      nextCapture += std::chrono::milliseconds(200);
    }
  }
  state.counters["paints_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["camera_fps"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  state.counters["captures_per_s"] = benchmark::Counter(double(captures), benchmark::Counter::kIsRate);
  state.counters["width"] = camera.width;
  vgrab_free(engine);
  vgrab_fini();
}

BENCHMARK(BM_GrabImage_Rgb24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy_Rgb24)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrabImage_Rgb48)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Memcpy_Rgb48)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRawStill_16bit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Dd_Direct)->Unit(benchmark::kMillisecond)->UseRealTime();
// Long enough for the camera's rate and several captures to show.
BENCHMARK(BM_LiveViewWhileCapturing)->MinTime(5.0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("OSTREL_SIMULATE", "SIM-M157C", 0);
  return RunOffscreenBenchmarks(argc, argv);
}
