// The engine's recording writers, each figure beside its peer in the same run:
//   * 3840 x 2160 BGR24 frames encoded as MJPEG AVI and H.264 MP4 by the engine's
//     writer vs the ffmpeg program encoding the same frames (a raw file on /dev/shm)
//     with the same codec, quality and preset. Goal: frames per second >= 0.9x ffmpeg's.
//   * SER (16-bit raw) and uncompressed AVI vs dd writing zeros with O_DIRECT to the
//     same file system (VGRAB_BENCH_DIR, default /var/tmp: tmpfs has no O_DIRECT).
//     Goal: bytes per second >= 0.8x dd's.
//   * Overlays drawn on a 4K frame vs one memcpy of it. Goal: <= 1 memcpy. The whole
//     burnt-in copy a recording makes is printed beside them.
//   * The live view's box-averaged picture of a 4K frame, the vector form beside the
//     plain one and the memcpy.
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include "engine.h"
#include "engine_parts.h"
#include "frame.h"
#include "overlays.h"
#include "record_media.h"
#include "record_ser.h"

namespace {

constexpr int kWidth = 3840, kHeight = 2160, kFrames = 30, kQuality = 90;
constexpr size_t kFrameBytes = size_t(kWidth) * kHeight * 3;

std::string BenchDir() {
  const char* d = std::getenv("VGRAB_BENCH_DIR");
  return d != nullptr && *d != '\0' ? d : "/var/tmp";
}

// Frames with structure and noise (neither side gets flat areas for free), written
// once to /dev/shm for the ffmpeg program.
const std::vector<uint8_t>& Frames() {
  static const std::vector<uint8_t> frames = [] {
    std::vector<uint8_t> f(kFrameBytes * kFrames);
    std::mt19937 rng(7);
    for (int n = 0; n < kFrames; ++n)
      for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
          for (int c = 0; c < 3; ++c)
            f[kFrameBytes * size_t(n) + (size_t(y) * kWidth + size_t(x)) * 3 + size_t(c)] =
                uint8_t((x / 7 + y / 5 + c * 60 + n * 4) + int(rng() % 9));
    std::ofstream("/dev/shm/vgrab_record_bench.bgr", std::ios::binary)
        .write(reinterpret_cast<const char*>(f.data()), std::streamsize(f.size()));
    return f;
  }();
  return frames;
}

int QScale() { return 2 + (100 - kQuality) * 29 / 99; }  // the writer's mapping

void Encode(benchmark::State& state, vgrab::MediaCodec codec, const std::string& path) {
  const std::vector<uint8_t>& frames = Frames();
  vgrab::MediaWriterOptions o;
  o.codec = codec;
  o.width = kWidth;
  o.height = kHeight;
  o.rate_num = 30;
  o.quality = kQuality;
  for (auto _ : state) {
    std::string error;
    auto w = vgrab::MediaWriter::Open(path, o, &error);
    if (w == nullptr) {
      state.SkipWithError(error.c_str());
      return;
    }
    for (int n = 0; n < kFrames; ++n) w->Write(frames.data() + kFrameBytes * size_t(n), size_t(kWidth) * 3, false);
    w->Close();
  }
  state.counters["fps"] = benchmark::Counter(double(kFrames) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(int64_t(kFrameBytes) * kFrames * int64_t(state.iterations()));
  ::unlink(path.c_str());
}

void RunProgram(benchmark::State& state, const std::string& command, int64_t frames, int64_t bytes) {
  for (auto _ : state) {
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError(("failed: " + command).c_str());
      return;
    }
  }
  state.counters["fps"] = benchmark::Counter(double(frames) * double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(bytes * int64_t(state.iterations()));
}

std::string FfmpegInput() {
  Frames();
  return "ffmpeg -y -loglevel error -f rawvideo -pix_fmt bgr24 -s 3840x2160 -r 30 -i /dev/shm/vgrab_record_bench.bgr ";
}

void BM_MjpegAvi_Ours(benchmark::State& state) { Encode(state, vgrab::MediaCodec::kMjpeg, "/dev/shm/vgrab_rb.avi"); }
void BM_MjpegAvi_FfmpegProgram(benchmark::State& state) {
  RunProgram(state,
             FfmpegInput() + "-c:v mjpeg -pix_fmt yuvj420p -q:v " + std::to_string(QScale()) +
                 " /dev/shm/vgrab_rb_ff.avi",
             kFrames, int64_t(kFrameBytes) * kFrames);
  ::unlink("/dev/shm/vgrab_rb_ff.avi");
}
void BM_H264Mp4_Ours(benchmark::State& state) { Encode(state, vgrab::MediaCodec::kH264, "/dev/shm/vgrab_rb.mp4"); }
void BM_H264Mp4_FfmpegProgram(benchmark::State& state) {
  // The writer's bit rate (0.1 bit a pixel at the frame rate, scale 100 %), key-frame
  // spacing (two seconds) and libx264 settings.
  const int64_t rate = int64_t(double(kWidth) * kHeight * 30 * 0.1);
  RunProgram(state,
             FfmpegInput() + "-c:v libx264 -preset " + vgrab::kLiveX264Preset + " -x264-params " +
                 vgrab::kLiveX264Params + " -pix_fmt yuv420p -g 60 -b:v " + std::to_string(rate) +
                 " /dev/shm/vgrab_rb_ff.mp4",
             kFrames, int64_t(kFrameBytes) * kFrames);
  ::unlink("/dev/shm/vgrab_rb_ff.mp4");
}

void BM_Ser16_Ours(benchmark::State& state) {
  const std::string path = BenchDir() + "/vgrab_rb.ser";
  std::vector<uint8_t> frame(size_t(kWidth) * kHeight * 2, 0x5A);
  for (auto _ : state) {
    int e = 0;
    auto w = vgrab::SerWriter::Create(path, {kWidth, kHeight, 16, 10}, &e);
    if (w == nullptr) {
      state.SkipWithError(std::strerror(e));
      return;
    }
    for (int n = 0; n < kFrames; ++n) w->Write(frame.data(), n);
    w->Close();
    ::sync();
  }
  state.SetBytesProcessed(int64_t(frame.size()) * kFrames * int64_t(state.iterations()));
  ::unlink(path.c_str());
}
void BM_RawAvi_Ours(benchmark::State& state) {
  Encode(state, vgrab::MediaCodec::kUncompressed, BenchDir() + "/vgrab_rb_raw.avi");
}
void BM_Dd_Direct(benchmark::State& state) {
  // As many bytes as the SER run writes, in 64 MiB blocks.
  const int64_t bytes = int64_t(kWidth) * kHeight * 2 * kFrames;
  const int64_t blocks = (bytes + (64 << 20) - 1) / (64 << 20);
  const std::string path = BenchDir() + "/vgrab_rb.dd";
  RunProgram(state,
             "dd if=/dev/zero of=" + path + " bs=64M count=" + std::to_string(blocks) +
                 " oflag=direct status=none",
             kFrames, blocks * (64 << 20));
  ::unlink(path.c_str());
}

// Overlays: a scale bar with ticks and its label, a text marker with the date, a
// graduated cross with a circle, and a 400 x 200 watermark bitmap, as a recording
// shows them.
vgrab::Overlays& BenchOverlays() {
  static vgrab::Overlays& overlays = *[] {
    auto* o = new vgrab::Overlays;
    static std::vector<uint8_t> bitmap = [] {
      const int32_t w = 400, h = 200, header = 40;
      const uint16_t planes = 1, bits = 32;
      std::vector<uint8_t> b(size_t(header) + size_t(w) * h * 4, 0x80);
      std::memcpy(b.data(), &header, 4);
      std::memcpy(b.data() + 4, &w, 4);
      std::memcpy(b.data() + 8, &h, 4);
      std::memcpy(b.data() + 12, &planes, 2);
      std::memcpy(b.data() + 14, &bits, 2);
      std::memset(b.data() + 16, 0, 4);
      return b;
    }();
    std::optional<vgrab::WatermarkArt> art;
    vgrab::MakeWatermarkArt(VgrabWatermark{nullptr, bitmap.data()}, kWidth, kHeight, 0, art);
    o->Update([&](vgrab::OverlayState& s) {
      s.scale.video_length = 400;
      s.scale.video_label = "100 um";
      s.scale.tick = 10;
      s.txt.position = 4;
      s.txt.font_size = 3;
      s.txt.scale_size = 3;
      s.txt.show_scale = 1;
      s.txt.scale_colour = 0x00FFFF;
      s.txt.date_type = 3;
      s.txt.date_colour = 0xFFFFFF;
      s.geo.type = 5;
      s.geo.colour = 0x00FF00;
      s.geo.flags = 1;
      s.geo.value1 = 1200;
      s.geo.value2 = 1200;
      s.geo.value3 = 300;
      if (art) s.water = std::make_shared<const vgrab::WatermarkArt>(std::move(*art));
      s.water_x = 200;
      s.water_y = 200;
    });
    return o;
  }();
  return overlays;
}

// The drawing alone, on a top-down 4K picture (the goal: at most one memcpy of it).
void BM_Frame4k_OverlaysDrawn(benchmark::State& state) {
  std::vector<uint8_t> rows(Frames().begin(), Frames().begin() + std::ptrdiff_t(kFrameBytes));
  QImage image(rows.data(), kWidth, kHeight, kWidth * 3, QImage::Format_BGR888);
  const vgrab::Overlays& overlays = BenchOverlays();
  for (auto _ : state) {
    QPainter painter(&image);
    overlays.Draw(painter, QRectF(0, 0, kWidth, kHeight), QSize(kWidth, kHeight));
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetBytesProcessed(int64_t(kFrameBytes) * int64_t(state.iterations()));
}

// What a recording pays per frame: the burnt-in copy (two flipping copies and the drawing).
void BM_Frame4k_WithOverlays(benchmark::State& state) {
  auto frame = std::make_shared<vgrab::Frame>();
  frame->width = kWidth;
  frame->height = kHeight;
  frame->bits = 24;
  frame->stride = size_t(kWidth) * 3;
  frame->rows.assign(Frames().begin(), Frames().begin() + std::ptrdiff_t(kFrameBytes));
  const vgrab::FramePtr input = frame;
  for (auto _ : state) {
    vgrab::FramePtr burnt = vgrab::WithOverlays(input, &BenchOverlays());
    benchmark::DoNotOptimize(burnt.get());
  }
  state.SetBytesProcessed(int64_t(kFrameBytes) * int64_t(state.iterations()));
}

// The live view's reduced picture of a 4K frame (the frame thread makes one for every
// frame while the view shows it at a third of its size or less): the plain box average
// and the vector form beside it, and the memcpy of the frame below as the floor.
// Argument: bits a pixel of the frame (24, or 48 for deep samples).
void DrawReduce(benchmark::State& state, vgrab::BoxForm form) {
  const int bits = int(state.range(0));
  vgrab::Frame in;
  in.width = kWidth;
  in.height = kHeight;
  in.bits = bits;
  in.stride = vgrab::BitmapStride(kWidth, bits);
  in.rows.resize(in.stride * kHeight);
  for (size_t i = 0; i < in.rows.size(); ++i) in.rows[i] = Frames()[i % kFrameBytes];
  vgrab::Frame out;
  for (auto _ : state) {
    vgrab::ReduceBox(in, 3, out, form);
    benchmark::DoNotOptimize(out.rows.data());
  }
  state.SetBytesProcessed(int64_t(in.rows.size()) * int64_t(state.iterations()));
}
void BM_DrawReduce4k_Plain(benchmark::State& state) { DrawReduce(state, vgrab::BoxForm::kPlain); }
void BM_DrawReduce4k_Vector(benchmark::State& state) { DrawReduce(state, vgrab::BoxForm::kVector); }

// The peer of both overlay figures.
void BM_Frame4k_Memcpy(benchmark::State& state) {
  const std::vector<uint8_t>& frames = Frames();
  std::vector<uint8_t> copy(kFrameBytes);
  for (auto _ : state) {
    std::memcpy(copy.data(), frames.data(), kFrameBytes);
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(int64_t(kFrameBytes) * int64_t(state.iterations()));
}

BENCHMARK(BM_MjpegAvi_Ours)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_MjpegAvi_FfmpegProgram)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_H264Mp4_Ours)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_H264Mp4_FfmpegProgram)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
BENCHMARK(BM_Ser16_Ours)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_RawAvi_Ours)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Dd_Direct)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_Frame4k_OverlaysDrawn)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Frame4k_WithOverlays)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_Frame4k_Memcpy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawReduce4k_Plain)->Arg(24)->Arg(48)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DrawReduce4k_Vector)->Arg(24)->Arg(48)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace

// Text needs the font database, which needs an application (offscreen: no display).
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The ffmpeg program's 746 MB of frames would otherwise stay in memory (/dev/shm).
  ::unlink("/dev/shm/vgrab_record_bench.bgr");
  return 0;
}
