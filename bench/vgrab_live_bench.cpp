// The capture engine's live road, each figure beside its peer in the same run:
//   * YUYV to BGR24 at 3840 x 2160: our vector form (and the plain form) vs OpenCV's
//     cvtColor(COLOR_YUV2BGR_YUYV). Both on one thread, as the engine converts on its
//     one frame thread. Goal: ours <= 1.2x OpenCV's time.
//   * One 3840 x 2160 MJPEG frame: FrameConverter (libavcodec decode + BGR24 bottom-up
//     rows) vs libavcodec's decode alone, and vs libavcodec + swscale to packed BGR24
//     (what any caller needing BGR pays). Goal: ours <= 1.1x libavcodec alone.
//   * The engine on live sources and its drawing (see the second half).
// Input frames are made once by the test fixtures (platform/vgrab/testing).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QImage>
#include <QPainter>

#include "frame_convert.h"
#include "vgrab.h"
#include "vgrab_additions.h"
#include "testing/frame_fixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/log.h>
#include <libswscale/swscale.h>
}

namespace {

constexpr int kWidth = 3840, kHeight = 2160;

const std::vector<uint8_t>& YuyvInput() {
  static const std::vector<uint8_t> bytes = [] {
    // Random bytes: no shortcut through flat areas for either side.
    std::vector<uint8_t> b(size_t(kWidth) * kHeight * 2);
    std::mt19937 rng(4);
    for (uint8_t& v : b) v = uint8_t(rng());
    return b;
  }();
  return bytes;
}

void BM_Yuyv4k_Ours(benchmark::State& state) {
  const vgrab::YuyvForm form = state.range(0) == 0 ? vgrab::YuyvForm::kVector : vgrab::YuyvForm::kPlain;
  if (form == vgrab::YuyvForm::kVector && !vgrab::YuyvVectorAvailable()) {
    state.SkipWithError("no vector form on this processor");
    return;
  }
  const std::vector<uint8_t>& in = YuyvInput();
  std::vector<uint8_t> out(size_t(kWidth) * kHeight * 3);
  for (auto _ : state) {
    vgrab::YuyvToBgr24(in.data(), size_t(kWidth) * 2, kWidth, kHeight, out.data(), ptrdiff_t(kWidth) * 3, form);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(form == vgrab::YuyvForm::kVector ? "vector" : "plain");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

void BM_Yuyv4k_OpenCv(benchmark::State& state) {
  cv::setNumThreads(1);
  const std::vector<uint8_t>& in = YuyvInput();
  const cv::Mat src(kHeight, kWidth, CV_8UC2, const_cast<uint8_t*>(in.data()));
  cv::Mat dst(kHeight, kWidth, CV_8UC3);
  for (auto _ : state) {
    cv::cvtColor(src, dst, cv::COLOR_YUV2BGR_YUYV);
    benchmark::DoNotOptimize(dst.data);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(in.size()));
}

const vgrab::SourceFrame& MjpegInput() {
  static const vgrab::SourceFrame frame = [] {
    av_log_set_level(AV_LOG_ERROR);
    // Tiles with sensor-like noise: a webcam's 4K frame is not mostly flat.
    std::vector<uint8_t> picture = vgrab::testing::TilePicture(kWidth, kHeight);
    std::mt19937 rng(7);
    for (uint8_t& v : picture) v = uint8_t(std::clamp(int(v) + int(rng() % 25) - 12, 0, 255));
    std::string error;
    vgrab::SourceFrame f = vgrab::testing::Shaped(vgrab::PixelForm::kMjpeg, kWidth, kHeight);
    f.data = vgrab::testing::EncodeJpeg(picture.data(), kWidth, kHeight, &error);
    if (f.data.empty()) {
      std::fprintf(stderr, "MJPEG frame: %s\n", error.c_str());
      std::exit(1);
    }
    return f;
  }();
  return frame;
}

void BM_Mjpeg4k_Ours(benchmark::State& state) {
  const vgrab::SourceFrame& in = MjpegInput();
  vgrab::FrameConverter converter;
  vgrab::Frame out;
  for (auto _ : state) {
    if (!converter.Convert(in, out)) {
      state.SkipWithError("decode failed");
      return;
    }
    benchmark::DoNotOptimize(out.rows.data());
  }
  state.SetLabel(std::to_string(in.data.size() / 1024) + " KiB a frame");
}

// libavcodec called directly, on one thread as the converter runs it; with
// state.range(0) == 1 also swscale to packed top-down BGR24.
void BM_Mjpeg4k_Libavcodec(benchmark::State& state) {
  const vgrab::SourceFrame& in = MjpegInput();
  const bool to_bgr = state.range(0) == 1;
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_MJPEG);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  ctx->thread_count = 1;
  avcodec_open2(ctx, codec, nullptr);
  AVPacket* packet = av_packet_alloc();
  AVFrame* picture = av_frame_alloc();
  std::vector<uint8_t> padded(in.data.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
  std::memcpy(padded.data(), in.data.data(), in.data.size());
  std::vector<uint8_t> bgr(size_t(kWidth) * kHeight * 3);
  SwsContext* sws = nullptr;
  for (auto _ : state) {
    packet->data = padded.data();
    packet->size = int(in.data.size());
    if (avcodec_send_packet(ctx, packet) < 0 || avcodec_receive_frame(ctx, picture) < 0) {
      state.SkipWithError("decode failed");
      break;
    }
    if (to_bgr) {
      sws = sws_getCachedContext(sws, kWidth, kHeight, AVPixelFormat(picture->format), kWidth, kHeight,
                                 AV_PIX_FMT_BGR24, SWS_POINT, nullptr, nullptr, nullptr);
      uint8_t* dst[4] = {bgr.data(), nullptr, nullptr, nullptr};
      const int dst_stride[4] = {kWidth * 3, 0, 0, 0};
      sws_scale(sws, picture->data, picture->linesize, 0, kHeight, dst, dst_stride);
      benchmark::DoNotOptimize(bgr.data());
    }
    benchmark::DoNotOptimize(picture->data[0]);
    av_frame_unref(picture);
  }
  state.SetLabel(to_bgr ? "decode + swscale to BGR24" : "decode alone");
  sws_freeContext(sws);
  av_frame_free(&picture);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
}

// Each pair runs back to back so the figures stand side by side.
BENCHMARK(BM_Yuyv4k_Ours)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Yuyv4k_OpenCv)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mjpeg4k_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mjpeg4k_Libavcodec)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- The engine on live sources (real clock, real threads) --------------------------
//
// Frames published per second beside the source's own rate (frames the engine
// received) and the memcpy floor (frames per second that one memcpy of each frame's
// bytes allows), for a simulated 3840 x 2160 Ostrel camera (through the built
// libostrel.so) and a simulated 3840 x 2160 YUYV engine device. Goal: published =
// received, no drop. Then vgrab_draw_gdi into a 1600 x 900 QImage at fit zoom and at
// 1/1 beside the same floor. Goal: a fitted draw costs at most 3 memcpy of the frame.

class NullSink final : public VgrabEventSink {
 public:
  void Post(uint32_t, uint64_t, int64_t) override {}
  void PostTo(uint64_t, uint32_t, uint64_t, int64_t) override {}
};

NullSink g_sink;
std::atomic<uint64_t> g_published{0};

void InitEngine() {
  static const bool done = [] {
    // Read once by each library, before its first enumeration.
    setenv("OSTREL_SIMULATE", "SIM-M157C", 0);
    setenv("VGRAB_SIMULATE", "uvc:3840x2160", 0);
    setenv("VGRAB_V4L2_DIR", "/nonexistent-v4l2-folder", 0);
    VgrabInitRecord r{};
    r.company = "OstrelBench";
    r.product = "vgrab_live_bench";
    r.version = "1";
    r.camera_library = OSTREL_LIBRARY_FILE;
    r.sibling_library = "";
    const uint32_t messages[9] = {1128, 1131, 1126, 1127, 1137, 2124, 2125, 2138, 1164};
    std::copy(std::begin(messages), std::end(messages), r.messages);
    r.uvc_devices = 1;
    r.sink = &g_sink;
    r.event_callback = [] { g_published.fetch_add(1, std::memory_order_relaxed); };
    vgrab_init(&r);
    return true;
  }();
  (void)done;
}

// The first listed device of `kind`, as a record the engine opens.
struct Listed {
  std::string id;
  int32_t kind = 0, subkind = 0;
};
Listed FindDevice(int32_t kind) {
  Listed found;
  VgrabDevice* list = vgrab_enum_device();
  for (const VgrabDevice* d = list; d != nullptr && d->id != nullptr; ++d) {
    if (d->kind == kind) {
      found = {d->id, d->kind, d->subkind};
      break;
    }
  }
  vgrab_free_dsvi(list);
  return found;
}

double MemcpyFloorFps(size_t frame_bytes) {
  std::vector<uint8_t> a(frame_bytes, 1), b(frame_bytes);
  const auto start = std::chrono::steady_clock::now();
  int n = 0;
  for (; n < 20; ++n) {
    std::memcpy(b.data(), a.data(), frame_bytes);
    benchmark::DoNotOptimize(b.data());
  }
  return n / std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A started handle on the first device of `kind`, or null (the error is set).
HVgrab StartLive(benchmark::State& state, int32_t kind) {
  InitEngine();
  const Listed d = FindDevice(kind);
  if (d.id.empty()) {
    state.SkipWithError("no simulated device of this kind");
    return nullptr;
  }
  const CaptureSource record{d.id.c_str(), d.id.c_str(), uint32_t(d.kind), uint32_t(d.subkind), nullptr};
  HVgrab h = vgrab_device(1, 2, -1, &record);
  if (h == nullptr || vgrab_start(h, 4, 3, 0) != 0) {
    vgrab_free(h);
    state.SkipWithError("the device did not start");
    return nullptr;
  }
  return h;
}

uint64_t FramesReceived(HVgrab h) {
  char frames[64] = {}, rate[64] = {};
  vgrab_get_property(h, frames, rate);
  return std::strtoull(frames, nullptr, 10);
}

// Each iteration watches one second of streaming.
void BM_EnginePublish(benchmark::State& state) {
  const int32_t kind = int32_t(state.range(0));
  HVgrab h = StartLive(state, kind);
  if (h == nullptr) return;
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // past the start-up frames
  uint64_t published = 0, received = 0;
  double seconds = 0;
  for (auto _ : state) {
    const uint64_t p0 = g_published.load(), r0 = FramesReceived(h);
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    published += g_published.load() - p0;
    received += FramesReceived(h) - r0;
    seconds += s;
    state.SetIterationTime(s);
  }
  int32_t w = 0, ht = 0;
  vgrab_video_size(h, &w, &ht);
  vgrab_free(h);
  // The source's bytes per frame: YUYV two a pixel, the camera's RGB24 three.
  const size_t frame_bytes = size_t(w) * size_t(ht) * (kind == 3 ? 2 : 3);
  state.counters["published_fps"] = double(published) / seconds;
  state.counters["received_fps"] = double(received) / seconds;
  state.counters["memcpy_floor_fps"] = MemcpyFloorFps(frame_bytes);
  state.SetLabel(kind == 1 ? "Ostrel SIM-M157C 3840x2160" : "engine device YUYV 3840x2160");
}

// Draws into a 1600 x 900 picture: at fit zoom (the whole frame, 2.4x reduced) and
// at 1/1 (a 1600 x 900 part of it).
void BM_EngineDraw(benchmark::State& state) {
  const bool fit = state.range(0) == 0;
  HVgrab h = StartLive(state, 3);
  if (h == nullptr) return;
  QImage target(1600, 900, QImage::Format_RGB32);
  int32_t w = 0, ht = 0;
  vgrab_video_size(h, &w, &ht);
  const VgrabRect area{0, 0, 1600, 900};
  const VgrabRect part{0, 0, 1600, 900};
  VgrabDrawRecord record{};
  record.area = &area;
  record.destination = &area;
  record.source = fit ? nullptr : &part;
  record.live_width = w;
  record.live_height = ht;
  record.zoom_numerator = fit ? 1600 : 1;
  record.zoom_denominator = fit ? w : 1;
  record.mode = 1;
  // Until a frame is there, and once more so the engine has seen the displayed scale
  // and prepares its reduced copy for the frames after.
  for (int i = 0; i < 5000; ++i) {
    QPainter painter(&target);
    if (vgrab_draw_gdi(h, &painter, &record, nullptr) == 0) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  for (auto _ : state) {
    QPainter painter(&target);
    benchmark::DoNotOptimize(vgrab_draw_gdi(h, &painter, &record, nullptr));
  }
  vgrab_free(h);
  state.counters["draws_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["memcpy_floor_fps"] = MemcpyFloorFps(size_t(w) * size_t(ht) * 3);
  state.SetLabel(fit ? "fit zoom" : "1/1");
}

BENCHMARK(BM_EnginePublish)->Arg(1)->Arg(3)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineDraw)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
