// Recording and time-lapse saving of a 3840 x 2160 camera, each figure beside its peer
// in the same run (RECORDING_BENCH_DIR, default /var/tmp: tmpfs has no O_DIRECT):
//   * A live recording of a simulated 3840 x 2160 camera (SIM-M157C unless
//     OSTREL_SIMULATE names another) to SER (16-bit raw samples) and to uncompressed
//     AVI through the engine's astronomy record call, while the live view paints:
//     recorded MB/s and frames per second, the camera's rate and the dropped frames,
//     beside dd writing zeros with O_DIRECT (bs=64M) to the same file system.
//     Goal: >= 0.8x dd when the camera produces more than the disk takes, no drop
//     when it produces less.
//   * The same with MJPEG AVI and with MP4 beside the ffmpeg program encoding the
//     camera's frames with the same settings under the same live load. Goal: MJPEG
//     frames per second >= 0.9x ffmpeg's; every row at 1920 x 1080 and 3840 x 2160
//     records every frame the camera delivers.
//   * The live view's paints per second during each recording beside the camera's
//     rate. Goal: the live view keeps the camera's rate.
//   * A time-lapse in every-frame mode: 3840 x 2160 TIFF and raw (16-bit) pictures
//     through the save workers, pictures per second and MB/s beside dd. Goal: raw
//     files >= 0.7x dd.
//   * Software-trigger saving ("Save to disk"), raw 16-bit and TIFF, at 10, 20 and 47
//     triggers per second: frames saved per second beside the trigger rate. Goal:
//     every trigger saved while the rate needs less than 0.7x dd.
#include <benchmark/benchmark.h>

#include <QSettings>
#include <QTemporaryDir>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "capture/save_workers.h"
#include "capture/still_capture.h"
#include "capture/time_lapse.h"
#include "live_camera_bench.h"
#include "live_view_bench.h"
#include "qt_bench_main.h"
#include "rastio/rastio.h"
#include "record_media.h"
#include "record_settings.h"

namespace {

using namespace kestrix;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int32_t kWidth = 3840, kHeight = 2160;
constexpr size_t kRgbBytes = size_t(kWidth) * 3 * kHeight;
constexpr size_t kRawBytes = size_t(kWidth) * kHeight * 2;
constexpr int kQuality = 90;
constexpr double kRecordSeconds = 4.0;

std::string BenchDir() {
  const char* d = std::getenv("RECORDING_BENCH_DIR");
  return d != nullptr && *d != '\0' ? d : "/var/tmp";
}

uint64_t FileBytes(const std::string& path) {
  std::error_code error;
  const auto size = fs::file_size(path, error);
  return error ? 0 : uint64_t(size);
}

// ---- live recording ----

// The display's refresh: the live view paints once a tick, as the program's view does.
constexpr auto kPaintTick = std::chrono::microseconds(16667);

// The engine with a settings owner of its own (in a scratch folder), so the
// recording's codec can be chosen. `size_index` picks the camera's resolution
// (0: 3840 x 2160, 1: 1920 x 1080 binned).
class Engine {
 public:
  Engine(benchmark::State& state, int32_t size_index) {
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings_.path());
    VgrabInitRecord record{};
    const uint32_t messages[9] = {1128, 1131, 1126, 1127, 1137, 2124, 2125, 2138, 1164};
    std::copy(std::begin(messages), std::end(messages), record.messages);
    record.sink = &sink_;
    record.company = "RecordingBench";
    record.product = "Kestrix";
    record.camera_library = OSTREL_LIBRARY;
    record.astronomy_edition = 1;
    vgrab_init(&record);
    std::string id;
    VgrabDevice* devices = vgrab_enum_device();
    for (VgrabDevice* d = devices; d != nullptr && d->id != nullptr; ++d)
      if (d->kind == 1 && id.empty()) id = d->id;
    vgrab_free_dsvi(devices);
    const CaptureSource source{id.c_str(), "camera", 1, 0, nullptr};
    handle = id.empty() ? nullptr : vgrab_device(1, 2, -1, &source);
    if (handle == nullptr || vgrab_start(handle, 4, 3, 0) != 0 ||
        (size_index != 0 && vgrab_put_esize(handle, size_index, 0) < 0) || !WaitForSize()) {
      state.SkipWithError("no simulated camera: set OSTREL_SIMULATE to a 3840 x 2160 model");
      return;
    }
    ok = true;
  }
  ~Engine() {
    if (handle) vgrab_free(handle);
    vgrab_fini();
  }

  // Raw 16-bit samples from the camera: deep samples (an option the library takes
  // while streaming), then the RAW capture format, for which the engine stops the
  // camera, sets it to raw and starts it again (the library takes raw only stopped).
  bool SwitchToRaw() {
    void* lib = dlopen(OSTREL_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
    using Prefix = const char* (*)();
    using PutOption = int32_t (*)(void*, uint32_t, int32_t);
    auto prefix = lib ? reinterpret_cast<Prefix>(dlsym(lib, "DllPrefix")) : nullptr;
    auto put = prefix ? reinterpret_cast<PutOption>(dlsym(lib, (std::string(prefix()) + "_put_Option").c_str()))
                      : nullptr;
    void* camera = vgrab_get_interface(handle, nullptr);
    if (camera == nullptr || put == nullptr) return false;
    if (put(camera, 6, 1) < 0) return false;  // deep samples
    if (vgrab_put_capture(handle, kVgrabRaw) < 0) return false;
    vgrab_take_frames(handle);
    while (vgrab_take_frames(handle) == 0) win::SleepMs(1);
    return vgrab_en_isp(handle) != 0;
  }

  HVgrab handle = nullptr;
  int32_t width = 0, height = 0;
  bool ok = false;

 private:
  // Frames of the chosen size are flowing: the queues' frames of the size before
  // (at most a dozen) have been published.
  bool WaitForSize() {
    if (vgrab_video_size(handle, &width, &height) != 0 || width <= 0) return false;
    uint32_t frames = 0;
    for (int tries = 0; tries < 10000 && frames < 12; ++tries) {
      frames += vgrab_take_frames(handle);
      win::SleepMs(1);
    }
    return frames >= 12;
  }

  QTemporaryDir settings_;
  bench_live::NoEvents sink_;
};

int32_t SizeIndex(benchmark::State& state) { return state.range(0) == 1920 ? 1 : 0; }

// Records for kRecordSeconds while a 1280 x 720 view paints the newest frame at the
// display's rate. The camera's frames and the recorded ones are of the same span: the
// frames the engine published from the recording's start to its stop, and every one
// of them that reached the file (the writer finishes its queue after the stop).
// `written_fps` is what the writer had written by the stop, to show a backlog;
// `unpublished` the frames the camera numbered (sequence numbers) in the span that
// never reached the engine's consumers.
void RecordWhilePainting(benchmark::State& state, Engine& engine, const std::string& path) {
  const HVgrab h = engine.handle;
  bench_live::LiveView view(h, engine.width, engine.height);

  double seconds = 0;
  int64_t paints = 0, camera_frames = 0, written = 0, numbered = 0;
  uint32_t recorded = 0;
  uint64_t bytes = 0;
  for (auto _ : state) {
    ::unlink(path.c_str());
    if (const int32_t hr = vgrab_capture_astro(h, path.c_str(), 0, 0); hr != 0) {
      state.SkipWithError(("the engine refused the recording: " + std::to_string(hr)).c_str());
      return;
    }
    // From here every published frame goes to the recorder.
    vgrab_take_frames(h);
    FrameInfo first{};
    vgrab_get_frameinfo(h, &first);
    const Clock::time_point start = Clock::now();
    const Clock::time_point until = start + std::chrono::duration_cast<Clock::duration>(
                                                std::chrono::duration<double>(kRecordSeconds));
    Clock::time_point tick = start;
    while (Clock::now() < until) {
      benchmark::DoNotOptimize(view.Paint().constBits());
      ++paints;
      camera_frames += vgrab_take_frames(h);
      tick += kPaintTick;
      if (tick > Clock::now()) std::this_thread::sleep_until(std::min(tick, until));
    }
    camera_frames += vgrab_take_frames(h);
    FrameInfo last{};
    vgrab_get_frameinfo(h, &last);
    numbered += int64_t(last.seq - first.seq);
    written += vgrab_get_framecount(h);
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    vgrab_stop_capture(h);
    recorded += vgrab_get_framecount(h);
    bytes += FileBytes(path);
  }
  ::unlink(path.c_str());
  state.counters["MB_per_s"] = double(bytes) / 1e6 / seconds;
  state.counters["recorded_fps"] = double(recorded) / seconds;
  state.counters["written_fps"] = double(written) / seconds;
  state.counters["camera_fps"] = double(camera_frames) / seconds;
  state.counters["dropped"] = double(std::max<int64_t>(0, camera_frames - int64_t(recorded)));
  state.counters["paints_per_s"] = double(paints) / seconds;
  // Frames the camera numbered in the span that the engine never published (lost
  // before the recorder: in the library's queue or the engine's front queue).
  state.counters["unpublished"] = double(std::max<int64_t>(0, numbered - camera_frames));
}

void BM_RecordSer16_WhileLive(benchmark::State& state) {
  Engine engine(state, SizeIndex(state));
  if (!engine.ok) return;
  if (!engine.SwitchToRaw()) {
    state.SkipWithError("the camera gives no raw samples");
    return;
  }
  RecordWhilePainting(state, engine, BenchDir() + "/recording_bench.ser");
}

void RecordMedia(benchmark::State& state, vgrab::AviCodec codec, const char* extension) {
  Engine engine(state, SizeIndex(state));
  if (!engine.ok) return;
  vgrab::RecordSettings s = vgrab::ReadRecordSettings();
  s.codec = codec;
  s.quality = kQuality;
  vgrab::WriteRecordSettings(s);
  RecordWhilePainting(state, engine, BenchDir() + "/recording_bench" + extension);
}

void BM_RecordUncompressedAvi_WhileLive(benchmark::State& state) {
  RecordMedia(state, vgrab::AviCodec::kUncompressed, ".avi");
}
void BM_RecordMjpegAvi_WhileLive(benchmark::State& state) { RecordMedia(state, vgrab::AviCodec::kMjpeg, ".avi"); }
void BM_RecordMp4_WhileLive(benchmark::State& state) { RecordMedia(state, vgrab::AviCodec::kMjpeg, ".mp4"); }

// The peer: the ffmpeg program encoding 30 of the camera's BGR frames (in /dev/shm)
// with the engine writer's settings, while the camera streams and the view paints at
// the display's rate as during the engine's recording, so both share the cores with
// the same load. `mp4`: H.264 at the engine's bit rate for 30 frames a second.
void FfmpegProgram(benchmark::State& state, bool mp4) {
  constexpr int kFrames = 30;
  const std::string raw = "/dev/shm/recording_bench.bgr";
  Engine engine(state, SizeIndex(state));
  if (!engine.ok) return;
  const size_t rgb_bytes = size_t(engine.width) * 3 * size_t(engine.height);
  {
    std::vector<uint8_t> frame(40 + rgb_bytes);
    std::ofstream out(raw, std::ios::binary);
    for (int n = 0; n < kFrames; ++n) {
      while (vgrab_take_frames(engine.handle) == 0) win::SleepMs(1);
      FrameInfo info{};
      if (vgrab_grab(engine.handle, frame.data(), &info, frame.size(), kCaptureRgb24, 0, 0, 0, 0, 0) == 0) {
        state.SkipWithError("no live frame");
        return;
      }
      // Bottom-up rows as the engine's AVI writer receives them; ffmpeg is told so.
      out.write(reinterpret_cast<const char*>(frame.data() + 40), std::streamsize(rgb_bytes));
    }
  }
  // The engine writer's mappings: quality to the MJPEG scale; about 0.1 bit a pixel,
  // a key frame every two seconds and the writer's libx264 tuning for H.264.
  const int qscale = 2 + (100 - kQuality) * 29 / 99;
  const int64_t bitrate = int64_t(double(engine.width) * engine.height * 30 * 0.1);
  const std::string output = mp4 ? "/dev/shm/recording_bench_ffmpeg.mp4" : "/dev/shm/recording_bench_ffmpeg.avi";
  const std::string codec = mp4 ? std::string("-c:v libx264 -preset ") + vgrab::kLiveX264Preset + " -x264-params " +
                                       vgrab::kLiveX264Params + " -pix_fmt yuv420p -g 60 -b:v " + std::to_string(bitrate)
                                : "-c:v mjpeg -pix_fmt yuvj420p -q:v " + std::to_string(qscale);
  const std::string command = "ffmpeg -y -loglevel error -f rawvideo -pix_fmt bgr24 -s " +
                              std::to_string(engine.width) + "x" + std::to_string(engine.height) + " -r 30 -i " + raw +
                              " -vf vflip " + codec + " " + output;
  bench_live::LiveView view(engine.handle, engine.width, engine.height);
  double seconds = 0;
  for (auto _ : state) {
    std::atomic<bool> done{false};
    int rc = 0;
    const Clock::time_point start = Clock::now();
    std::thread encoder([&] {
      rc = std::system(command.c_str());
      done.store(true);
    });
    Clock::time_point tick = start;
    while (!done.load()) {
      benchmark::DoNotOptimize(view.Paint().constBits());
      vgrab_take_frames(engine.handle);
      tick += kPaintTick;
      if (tick > Clock::now()) std::this_thread::sleep_until(tick);
    }
    encoder.join();
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    if (rc != 0) {
      state.SkipWithError(("failed: " + command).c_str());
      return;
    }
  }
  state.counters["fps"] = double(kFrames) * double(state.iterations()) / seconds;
  ::unlink(raw.c_str());
  ::unlink(output.c_str());
}

void BM_MjpegAvi_FfmpegProgram(benchmark::State& state) { FfmpegProgram(state, false); }
void BM_Mp4_FfmpegProgram(benchmark::State& state) { FfmpegProgram(state, true); }

void BM_Dd_Direct64M(benchmark::State& state) {
  constexpr int kBlocks = 8;
  const std::string path = BenchDir() + "/recording_bench.dd";
  const std::string command =
      "dd if=/dev/zero of=" + path + " bs=64M count=" + std::to_string(kBlocks) + " oflag=direct status=none";
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError(("failed: " + command).c_str());
      return;
    }
  }
  state.SetBytesProcessed(int64_t(kBlocks) * (64 << 20) * int64_t(state.iterations()));
  state.counters["MB_per_s"] =
      benchmark::Counter(double(kBlocks) * 67.108864 * double(state.iterations()), benchmark::Counter::kIsRate);
  ::unlink(path.c_str());
}

// ---- time-lapse saving ----

// A grabbed picture as the engine hands it: RGB24 rows, or a 16-bit raw record.
GrabResult Picture(int format) {
  GrabResult g;
  if (format == kCaptureRaw) {
    auto* block = static_cast<uint8_t*>(std::malloc(40 + kRawBytes));
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = kWidth;
    h.biHeight = kHeight;
    h.biPlanes = 1;
    h.biBitCount = 12;
    std::memcpy(&h.biCompression, "RGGB", 4);
    std::memcpy(block, &h, 40);
    for (size_t i = 0; i < kRawBytes; i += 2) {
      block[40 + i] = uint8_t(i * 2654435761u >> 13);
      block[41 + i] = uint8_t(i >> 11) & 0x0F;
    }
    g.raw = RawFrameBlock(block, 40 + kRawBytes);
  } else {
    g.picture = Dib::allocate(40 + kRgbBytes);
    BITMAPINFOHEADER& h = g.picture.header();
    h = BITMAPINFOHEADER{};
    h.biSize = 40;
    h.biWidth = kWidth;
    h.biHeight = kHeight;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biSizeImage = uint32_t(kRgbBytes);
    uint8_t* px = g.picture.data() + 40;
    for (size_t i = 0; i < kRgbBytes; ++i) px[i] = uint8_t((i % 11520) / 7 + i / 11520 / 5);
  }
  return g;
}

GrabResult Copy(const GrabResult& from) {
  GrabResult g;
  if (from.raw) {
    const auto bytes = from.raw.bytes();
    auto* block = static_cast<uint8_t*>(std::malloc(bytes.size()));
    std::memcpy(block, bytes.data(), bytes.size());
    g.raw = RawFrameBlock(block, bytes.size());
  } else {
    g.picture = Dib::allocate(40 + kRgbBytes);
    std::memcpy(g.picture.data(), from.picture.data(), 40 + kRgbBytes);
  }
  return g;
}

CaptureWriters Writers() {
  CaptureWriters w;
  w.raw_layout = DefaultRawSaveOptions();
  w.save_image = [](const std::string& path, const Dib& picture, ImageInfo& info) {
    return Rastio_Save(path.c_str(), &picture.header(), &info) != 0;
  };
  return w;
}

struct SavedCount {
  std::atomic<int64_t> pictures{0};
  std::atomic<int64_t> failed{0};
};

SaveWorkerHooks CountingHooks(SavedCount& count, const CaptureWriters& writers) {
  SaveWorkerHooks hooks;
  hooks.write = [&count, writers](SaveJob& job) {
    const bool ok = SaveQueuedCapture(job, writers);
    (ok ? count.pictures : count.failed)++;
    ::unlink(job.path.c_str());
    return ok;
  };
  hooks.failed = [](const std::string&) {};
  return hooks;
}

std::string PicturePath(const std::string& folder, int format, uint32_t n) {
  return folder + "/tl_" + std::to_string(n) + (format == kCaptureRaw ? ".raw" : ".tif");
}

// Every frame of a camera faster than the disk goes to the save queue while it takes
// more; the figure is what the workers write.
void EveryFrame(benchmark::State& state, int format) {
  constexpr int kPictures = 24;
  const GrabResult source = Picture(format);
  const CaptureWriters writers = Writers();
  const std::string folder = BenchDir() + "/recording_bench_tl";
  fs::create_directories(folder);
  double seconds = 0;
  int64_t saved = 0, discarded = 0;
  for (auto _ : state) {
    SavedCount count;
    SaveWorkers workers(CountingHooks(count, writers), nullptr);
    const Clock::time_point start = Clock::now();
    uint32_t n = 0;
    while (count.pictures + count.failed + int64_t(workers.GetBackgroundQueueLengths().total()) < kPictures) {
      if (!workers.CanQueueSave(true)) {
        ++discarded;
        std::this_thread::yield();
        continue;
      }
      SaveJob job;
      job.picture = Copy(source);
      job.format = format;
      job.path = PicturePath(folder, format, n++);
      workers.QueueSave(std::move(job));
    }
    workers.Stop();
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    saved += count.pictures;
    if (count.failed) state.SkipWithError("a picture could not be written");
  }
  fs::remove_all(folder);
  const double bytes = double(format == kCaptureRaw ? kRawBytes : kRgbBytes);
  state.counters["pictures_per_s"] = double(saved) / seconds;
  state.counters["MB_per_s"] = double(saved) * bytes / 1e6 / seconds;
}

void BM_TimeLapseEveryFrame_Tiff(benchmark::State& state) { EveryFrame(state, kCaptureRgb24); }
void BM_TimeLapseEveryFrame_Raw16(benchmark::State& state) { EveryFrame(state, kCaptureRaw); }

// Triggered frames at a fixed rate through the frame hook's saving road for 3 s.
void TriggerSaving(benchmark::State& state, int format) {
  const int rate = int(state.range(0));
  const GrabResult source = Picture(format);
  const CaptureWriters writers = Writers();
  const std::string folder = BenchDir() + "/recording_bench_trig";
  fs::create_directories(folder);
  int64_t triggers = 0, saved = 0;
  double seconds = 0, trigger_seconds = 0;
  for (auto _ : state) {
    SavedCount count;
    SaveWorkers workers(CountingHooks(count, writers), nullptr);
    std::atomic<uint32_t> n{0};
    TimeLapseOps ops;
    ops.can_queue = [&workers](bool to_save) { return workers.CanQueueSave(to_save); };
    ops.grab = [&source](int, CaptureInfo*, bool) { return Copy(source); };
    ops.queue_save = [&](GrabResult picture, const CaptureInfo& info, int f, uint32_t) {
      SaveJob job;
      job.picture = std::move(picture);
      job.info = info;
      job.format = f;
      job.path = PicturePath(folder, f, n++);
      workers.QueueSave(std::move(job));
    };
    TimeLapse series(ops);
    TriggeredFrame frame;
    frame.ostrel = true;
    frame.trigger_state = 4;
    frame.trigger_mode = 1;
    frame.seq_mode = 2;
    frame.format = format;
    const Clock::time_point start = Clock::now();
    const auto period = std::chrono::nanoseconds(1'000'000'000 / rate);
    for (int i = 0; i < rate * 3; ++i) {
      std::this_thread::sleep_until(start + period * i);
      series.OnLiveFrame(frame, {});
      ++triggers;
    }
    trigger_seconds += std::chrono::duration<double>(Clock::now() - start).count();
    workers.Stop();
    seconds += std::chrono::duration<double>(Clock::now() - start).count();
    saved += count.pictures;
  }
  fs::remove_all(folder);
  // The hook runs on the engine's thread: what it delivered, and what reached the disk
  // by the time the last queued picture was written.
  state.counters["triggers_per_s"] = double(triggers) / trigger_seconds;
  state.counters["saved_per_s"] = double(saved) / seconds;
  state.counters["unsaved"] = double(triggers - saved);
}

void BM_TriggerSaving_Raw16(benchmark::State& state) { TriggerSaving(state, kCaptureRaw); }
void BM_TriggerSaving_Tiff(benchmark::State& state) { TriggerSaving(state, kCaptureRgb24); }

BENCHMARK(BM_Dd_Direct64M)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// Arguments: the camera's width (3840 x 2160, or 1920 x 1080 binned).
BENCHMARK(BM_RecordSer16_WhileLive)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RecordUncompressedAvi_WhileLive)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RecordMp4_WhileLive)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_RecordMjpegAvi_WhileLive)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_MjpegAvi_FfmpegProgram)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Mp4_FfmpegProgram)->Arg(1920)->Arg(3840)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_TimeLapseEveryFrame_Tiff)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TimeLapseEveryFrame_Raw16)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TriggerSaving_Raw16)->Arg(10)->Arg(20)->Arg(47)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_TriggerSaving_Tiff)->Arg(10)->Arg(20)->Arg(47)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("OSTREL_SIMULATE", "SIM-M157C", 0);
  return RunOffscreenBenchmarks(argc, argv);
}
