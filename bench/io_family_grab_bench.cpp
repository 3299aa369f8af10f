// Frame read throughput of the largest I/O-family model: M153B's 7072 x 3536 RAW16
// frame with its 68-byte trailer (50,013,252 bytes) streamed from its simulated camera
// profile through UsbGrabFrame in 1 MB blocks, next to one memcpy of the same bytes
// measured in the same run. Target: the read at 80 % of memcpy or better.
//
// Time is the steady clock (no virtual clock is installed): frames are due at once.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "base/usb/usb_backend_select.h"
#include "base/usb/usb_frame_read.h"
#include "camsim/frame_stream.h"
#include "camsim/simulator.h"
#include "catalogue/model_record.h"

namespace {

constexpr uint32_t kWidth = 7072;
constexpr uint32_t kHeight = 3536;
constexpr uint32_t kTrailer = 68;
constexpr uint32_t kFrameBytes = kWidth * kHeight * 2 + kTrailer;
constexpr uint32_t kBlockSize = 1 << 20;

struct Rig {
  camsim::Simulator sim;
  int resolution = 0;
  ostrel::ModelRecord record;
  std::unique_ptr<camsim::FrameStream> stream;
  std::unique_ptr<ostrel::CUsb> usb;
  std::vector<uint8_t> frame = std::vector<uint8_t>(kFrameBytes);

  Rig() {
    const camsim::Profile* profile = camsim::FindProfile("SIM-M153B");
    if (profile == nullptr) return;
    camsim::SimCamera& cam = sim.Plug(*profile);
    camsim::FrameStream::Settings s;
    s.frame = *profile->frame;
    s.frame.geometry = {kWidth, kHeight, camsim::PixelEncoding::kRaw16, 16};
    s.frame.period_ms = 0;
    s.frame.hold_register = camsim::kNoRegister;
    s.pattern_period = 1;
    stream = std::make_unique<camsim::FrameStream>(cam, s);
    ostrel::SetUsbBackendForTesting(&sim.backend());
    record.blocksize = kBlockSize;
    usb = std::make_unique<ostrel::CUsb>(&resolution, uint8_t(1), &record, nullptr, sim.Path(cam), 4, 0);
    if (FAILED(usb->bOpenUSB(true, false))) usb.reset();
    stream->Start();
    // The first frame builds the simulator's prebuilt pattern: not part of the figure.
    if (usb && ostrel::UsbGrabFrame(*usb, {}, frame.data(), nullptr, kFrameBytes, 5000, 0, nullptr) != 1) {
      usb.reset();
    }
  }
  ~Rig() {
    usb.reset();  // the device goes before its frame source
    stream.reset();
    ostrel::SetUsbBackendForTesting(nullptr);
  }
};

void BM_UsbGrabFrameM153B(benchmark::State& state) {
  Rig rig;
  if (!rig.usb) {
    state.SkipWithError("open failed");
    return;
  }
  ostrel::FrameReadSettings settings;
  for (auto _ : state) {
    if (ostrel::UsbGrabFrame(*rig.usb, settings, rig.frame.data(), nullptr, kFrameBytes, 5000, 0, nullptr) != 1) {
      state.SkipWithError("frame read failed");
      return;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_UsbGrabFrameM153B)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_MemcpyM153BFrame(benchmark::State& state) {
  std::vector<uint8_t> from(kFrameBytes, 0x5A);
  std::vector<uint8_t> to(kFrameBytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kFrameBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_MemcpyM153BFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
