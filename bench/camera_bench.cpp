// Streaming through the camera object: a simulated camera sends 3840 x 2160 frames as
// fast as the host reads them (RAW8, and RAW12 in 16-bit samples); the grab thread
// reads them through the USB frame read in 1 MB blocks, the pipeline thread runs the
// test model's identity pipeline into the push buffer and calls the V4 callback.
// Figures: frames per second and the mean time from a frame's arrival on the host to
// its callback. The peer is one memcpy of the same frame bytes, in the same run.
// The "PlBase" rows stream a test model on the real pipeline base: its frame record,
// defect and auto-exposure step and the image pipeline at its defaults (frames per
// second only: its frame information carries no arrival time). They are monochrome
// into grey output, except "Colour": a Bayer sensor into RGB24 as a live view takes
// it, demosaiced, white-balanced and colour-corrected as a catalogue 4K colour model
// starts, with the helper threads the pipeline base starts on this machine.
//
// Time is the steady clock (no virtual clock is installed).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <vector>

#include "base/log/global_options.h"
#include "base/usb/usb_backend_select.h"
#include "camsim/frame_stream.h"
#include "camsim/simulator.h"
#include "catalogue/model_catalogue.h"
#include "device/camera/camera_models.h"
#include "device/camera/testing/test_camera.h"
#include "device/camera/testing/test_plbase_camera.h"
#include "win/clock.h"
#include "win/event.h"
#include "win/system_info.h"

namespace {

constexpr uint32_t kWidth = 3840;
constexpr uint32_t kHeight = 2160;
constexpr ostrel::ResolutionEntry k4K[1] = {{kWidth, kHeight, 30, 1, 1}};

struct Delivered {
  std::atomic<uint64_t> frames{0};
  std::atomic<uint64_t> latency_ns{0};
  win::Event next{win::Event::ResetMode::kAuto};
};

void OnFrame(const void* data, const FrameInfo* info, int, void* ctx) {
  auto* d = static_cast<Delivered*>(ctx);
  if (data == nullptr || info == nullptr) return;
  d->latency_ns += win::SteadyNs() - info->valueE;
  ++d->frames;
  d->next.Set();
}

// What a row streams and through which model.
enum class Path : uint8_t { kIdentity, kPlBaseMono, kPlBaseColour };
struct Row {
  uint8_t pixel_format;
  camsim::PixelEncoding encoding;
  uint8_t bits;
  Path path = Path::kIdentity;
};
constexpr Row kRaw8{0, camsim::PixelEncoding::kRaw8, 8};
constexpr Row kRaw12{2, camsim::PixelEncoding::kRaw16, 12};
constexpr Row On(Row row, Path path) {
  row.path = path;
  return row;
}

// The first catalogue colour model with a 4K RAW12 sensor: its Bayer order, white
// balance and colour matrix are what the pipeline base starts such a camera with.
const ostrel::ModelRecord* Colour4KModel() {
  ostrel::ModelTable& models = ostrel::Models();
  for (size_t i = 0; i < models.size(); ++i) {
    const ostrel::ModelRecord* m = models.at(i);
    if (m != nullptr &&
        (m->info.flag & (ostrel::kFlagMono | ostrel::kFlagRaw12)) == ostrel::kFlagRaw12 &&
        m->maxwidth == kWidth && m->maxheight == kHeight && m->bayer < 4) {
      return m;
    }
  }
  return nullptr;
}

struct Rig {
  camsim::Simulator sim;
  std::vector<ostrel::ModelRecord> records;
  std::unique_ptr<camsim::FrameStream> stream;
  ostrel::ICam* camera = nullptr;
  Delivered delivered;

  const uint32_t saved_processors = ostrel::g_logical_processors;

  explicit Rig(const Row& row) {
    const bool plbase = row.path != Path::kIdentity;
    ostrel::ModelRecord r = plbase ? ostrel::testing::MakeTestPlbRecord(row.bits > 8)
                                   : ostrel::testing::MakeTestRecord();
    if (plbase) {
      // The pipeline base sizes its buffers and pipeline by these.
      r.framesize = kWidth * kHeight * 2 + 256;
      r.maxwidth = kWidth;
      r.maxheight = kHeight;
      // As the library's load step counts them: the pipeline base starts its helpers by it.
      ostrel::g_logical_processors = win::QuerySystemInfo().logical_processors;
    }
    uint32_t output_format = row.bits > 8 ? 4 : 3;  // grey 16 / grey 8
    if (row.path == Path::kPlBaseColour) {
      const ostrel::ModelRecord* colour = Colour4KModel();
      if (colour == nullptr) return;  // no camera: the row reports it
      r.info.flag &= ~ostrel::kFlagMono;
      r.bayer = colour->bayer;
      r.wbgain = colour->wbgain;
      r.colormatrix = colour->colormatrix;
      output_format = 0;  // RGB24
    }
    r.restab = k4K;
    r.info.preview = 1;
    r.info.still = 0;
    r.info.res[0] = {kWidth, kHeight};
    r.blocksize = 1 << 20;
    records.push_back(r);
    ostrel::SetExtraModelsForTesting(records);
    ostrel::SetUsbBackendForTesting(&sim.backend());
    camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile("SIMCMOS"));
    camsim::FrameStream::Settings s;
    s.frame.geometry = {kWidth, kHeight, row.encoding, row.bits};
    s.frame.period_ms = 0;
    s.frame.trailer.length = ostrel::testing::kTrailerBytes;
    s.frame.trailer.sequence = {.offset = 0, .from_end = false, .bytes = 4};
    s.frame.start_register = ostrel::testing::kStartRegister;
    s.pattern_period = 1;
    stream = std::make_unique<camsim::FrameStream>(cam, s);
    ostrel::testing::Settings() = {};
    ostrel::testing::Settings().pixel_format = row.pixel_format;
    ostrel::testing::Settings().output_format = uint8_t(output_format);
    ostrel::testing::PlbSettings() = {};
    ostrel::testing::PlbSettings().output_format = uint8_t(output_format);
    camera = reinterpret_cast<ostrel::ICam*>(Ostrel_Open(sim.Path(cam).c_str()));
  }
  ~Rig() {
    if (camera != nullptr) Ostrel_Close(reinterpret_cast<HOstrel>(camera));
    stream.reset();
    ostrel::SetUsbBackendForTesting(nullptr);
    ostrel::SetExtraModelsForTesting({});
    ostrel::g_logical_processors = saved_processors;
  }
};

void Stream(benchmark::State& state, const Row& row) {
  Rig rig(row);
  if (rig.camera == nullptr ||
      FAILED(rig.camera->start(nullptr, nullptr, &OnFrame, nullptr, nullptr, &rig.delivered, nullptr, nullptr,
                               nullptr, nullptr, 0))) {
    state.SkipWithError("camera did not start");
    return;
  }
  // The first frame builds the simulator's pattern: not part of the figures.
  if (rig.delivered.next.Wait(10000) != WAIT_OBJECT_0) {
    state.SkipWithError("no first frame");
    return;
  }
  const uint64_t frames0 = rig.delivered.frames, latency0 = rig.delivered.latency_ns;
  for (auto _ : state) {
    if (rig.delivered.next.Wait(10000) != WAIT_OBJECT_0) {
      state.SkipWithError("stream stalled");
      return;
    }
  }
  const uint64_t frames = rig.delivered.frames - frames0;
  state.counters["frames/s"] = benchmark::Counter(double(frames), benchmark::Counter::kIsRate);
  if (row.path == Path::kIdentity) {
    state.counters["latency_ms"] =
        frames != 0 ? double(rig.delivered.latency_ns - latency0) / double(frames) / 1e6 : 0.0;
  }
  if (row.path != Path::kIdentity) {
    state.counters["helpers"] =
        double(static_cast<ostrel::testing::TestPlbCamera*>(rig.camera)->m_helpers_started);
  }
  const uint32_t bytes = kWidth * kHeight * (row.bits > 8 ? 2 : 1);
  state.SetBytesProcessed(int64_t(frames) * bytes);
}

void BM_Stream4KRaw8(benchmark::State& state) { Stream(state, kRaw8); }
void BM_Stream4KRaw12(benchmark::State& state) { Stream(state, kRaw12); }
void BM_Stream4KRaw8PlBase(benchmark::State& state) { Stream(state, On(kRaw8, Path::kPlBaseMono)); }
void BM_Stream4KRaw12PlBase(benchmark::State& state) { Stream(state, On(kRaw12, Path::kPlBaseMono)); }
void BM_Stream4KRaw12PlBaseColour(benchmark::State& state) { Stream(state, On(kRaw12, Path::kPlBaseColour)); }
BENCHMARK(BM_Stream4KRaw8)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Stream4KRaw12)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Stream4KRaw8PlBase)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Stream4KRaw12PlBase)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Stream4KRaw12PlBaseColour)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void Memcpy(benchmark::State& state, uint32_t bytes) {
  std::vector<uint8_t> from(bytes, 0x5A), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
void BM_Memcpy4KRaw8(benchmark::State& state) { Memcpy(state, kWidth * kHeight); }
void BM_Memcpy4KRaw12(benchmark::State& state) { Memcpy(state, kWidth * kHeight * 2); }
BENCHMARK(BM_Memcpy4KRaw8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Memcpy4KRaw12)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
