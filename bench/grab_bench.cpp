// Frame read throughput, each next to one memcpy of the same bytes measured in the same
// run (target: the read at 80 % of memcpy or better):
// - a 48 MB RAW16 frame (4096 x 6144) from a plain simulated camera, with 4, 10 and 26
//   reads in flight;
// - the largest I/O-family frame: M153B's 7072 x 3536 RAW16 with its 68-byte trailer
//   (50,013,252 bytes), from its own simulated profile, 4 reads in flight;
// - a 4K RAW16 frame with the moving bar that the simulated cameras of a program draw
//   (their simulator must keep up with 60 frames per second on one core);
// - the model drivers' raw frame read (ReadRawFrameWith) of a 3840 x 2160 RAW16 frame
//   from memory, with the 68-byte trailer and with the 60-byte form a version word
//   chooses: its read copies a prepared frame as a completed transfer leaves it, so the
//   figure is one copy plus the reader's own work (target: 90 % of memcpy or better).
// Blocks are 1 MB. The frame read copies each block once (block buffer to frame); the
// simulated device copies each block into the block buffer first (standing in for the
// bus), on its own thread.
//
// Time is the steady clock (no virtual clock is installed): frames are due at once
// (period 0) and the figures are real bytes per second.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/plbase/pixel_formats.h"
#include "base/usb/usb_backend_select.h"
#include "base/usb/usb_frame_read.h"
#include "camsim/frame_stream.h"
#include "camsim/simulator.h"
#include "catalogue/model_record.h"
#include "models/frame/raw_frame.h"

namespace {

constexpr uint32_t kBlockSize = 1 << 20;

struct Source {
  const char* profile;
  uint32_t width, height, trailer;
  uint8_t speed;
  bool profileFrame;  // keep the profile's frame description (trailer, registers)
  bool moving_bar = false;
  uint32_t FrameBytes() const { return width * height * 2 + trailer; }
};

constexpr Source kPlain{"SIMUSB3", 4096, 6144, 0, 2, false};
constexpr Source kM153B{"SIM-M153B", 7072, 3536, 68, 1, true};
constexpr Source kLive4K{"SIMUSB3", 3840, 2160, 0, 2, false, true};

struct Rig {
  camsim::Simulator sim;
  int resolution = 0;
  ostrel::ModelRecord record;
  std::unique_ptr<camsim::FrameStream> stream;
  std::unique_ptr<ostrel::CUsb> usb;
  std::vector<uint8_t> frame;

  Rig(const Source& source, uint32_t blocks) : frame(source.FrameBytes()) {
    const camsim::Profile* profile = camsim::FindProfile(source.profile);
    if (profile == nullptr) return;
    camsim::SimCamera& cam = sim.Plug(*profile);
    camsim::FrameStream::Settings s;
    if (source.profileFrame) {
      s.frame = *profile->frame;
      s.frame.hold_register = camsim::kNoRegister;
    }
    s.frame.geometry = {source.width, source.height, camsim::PixelEncoding::kRaw16, 16};
    s.frame.period_ms = 0;
    s.pattern_period = 1;
    s.moving_bar = source.moving_bar;
    stream = std::make_unique<camsim::FrameStream>(cam, s);
    ostrel::SetUsbBackendForTesting(&sim.backend());
    record.blocksize = kBlockSize;
    usb = std::make_unique<ostrel::CUsb>(&resolution, source.speed, &record, nullptr, sim.Path(cam), blocks, 0);
    if (FAILED(usb->bOpenUSB(true, false))) usb.reset();
    stream->Start();
    // The first frame builds the simulator's prebuilt pattern: not part of the figure.
    if (usb && !Grab()) usb.reset();
  }
  ~Rig() {
    usb.reset();  // the device goes before its frame source
    stream.reset();
    ostrel::SetUsbBackendForTesting(nullptr);
  }
  bool Grab() {
    return ostrel::UsbGrabFrame(*usb, {}, frame.data(), nullptr, uint32_t(frame.size()), 5000, 0, nullptr) == 1;
  }
};

void GrabFrames(benchmark::State& state, const Source& source, uint32_t blocks) {
  Rig rig(source, blocks);
  if (!rig.usb) {
    state.SkipWithError("open failed");
    return;
  }
  for (auto _ : state) {
    if (!rig.Grab()) {
      state.SkipWithError("frame read failed");
      return;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * source.FrameBytes());
  state.counters["frames/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void Memcpy(benchmark::State& state, const Source& source) {
  const size_t bytes = source.FrameBytes();
  std::vector<uint8_t> from(bytes, 0x5A);
  std::vector<uint8_t> to(bytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

// ---- The drivers' raw frame read from memory ------------------------------------------

constexpr ostrel::TrailerForm kFooter68{.length = 68};
constexpr ostrel::VersionedTrailer kVersionForms[] = {
    {0, {.length = 52, .decodes = false}},
    {0x0300, {.length = 60, .from = ostrel::FieldFrom::kBytesEnd, .counter_at = 4, .stamp_at = 12, .divisor = 96.002}},
    {0x1000, {.length = 52, .decodes = false}},
};
constexpr Source kRaw4K68{"", 3840, 2160, 68, 0, false};
constexpr Source kRaw4K60{"", 3840, 2160, 60, 0, false};

void ReadRawFrames(benchmark::State& state, const Source& source, const ostrel::FrameReadPlan& plan) {
  const size_t bytes = source.FrameBytes();
  std::vector<uint8_t> sent(bytes, 0x5A);
  std::vector<uint8_t> frame(bytes, 0);
  const ostrel::RawRead read = [&](uint8_t* to, uint32_t n, uint32_t) {
    std::memcpy(to, sent.data(), n);
    return 1;
  };
  for (auto _ : state) {
    ostrel::PlbFrame request;
    request.pixel_format = ostrel::RAW16;
    request.data = frame.data();
    if (ostrel::ReadRawFrameWith(read, request, source.width, source.height, plan) != 1) {
      state.SkipWithError("frame read refused");
      return;
    }
    benchmark::DoNotOptimize(request.info);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_ReadRawFrame4K68(benchmark::State& state) {
  ostrel::FrameReadPlan plan;
  plan.trailer = &kFooter68;
  plan.capacity = kRaw4K68.FrameBytes();
  ReadRawFrames(state, kRaw4K68, plan);
}
BENCHMARK(BM_ReadRawFrame4K68)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Memcpy4K68(benchmark::State& state) { Memcpy(state, kRaw4K68); }
BENCHMARK(BM_Memcpy4K68)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadRawFrame4KVersion60(benchmark::State& state) {
  ostrel::FrameReadPlan plan = ostrel::TrailerPlan(kVersionForms, 0x0300);
  plan.capacity = kRaw4K60.FrameBytes();
  ReadRawFrames(state, kRaw4K60, plan);
}
BENCHMARK(BM_ReadRawFrame4KVersion60)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Memcpy4K60(benchmark::State& state) { Memcpy(state, kRaw4K60); }
BENCHMARK(BM_Memcpy4K60)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UsbGrabFrame(benchmark::State& state) { GrabFrames(state, kPlain, uint32_t(state.range(0))); }
BENCHMARK(BM_UsbGrabFrame)->Arg(4)->Arg(10)->Arg(26)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_Memcpy48MB(benchmark::State& state) { Memcpy(state, kPlain); }
BENCHMARK(BM_Memcpy48MB)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UsbGrabFrameM153B(benchmark::State& state) { GrabFrames(state, kM153B, 4); }
BENCHMARK(BM_UsbGrabFrameM153B)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_MemcpyM153BFrame(benchmark::State& state) { Memcpy(state, kM153B); }
BENCHMARK(BM_MemcpyM153BFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UsbGrabFrame4KMovingBar(benchmark::State& state) { GrabFrames(state, kLive4K, 4); }
BENCHMARK(BM_UsbGrabFrame4KMovingBar)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_Memcpy4KRaw16(benchmark::State& state) { Memcpy(state, kLive4K); }
BENCHMARK(BM_Memcpy4KRaw16)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
