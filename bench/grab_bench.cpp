// Frame read throughput: a 48 MB RAW16 frame (4096 x 6144) streamed from a simulated
// camera through UsbGrabFrame in 1 MB blocks, with 4, 10 and 26 reads in flight; the
// peer is one memcpy of the same 48 MB, measured in the same run. The frame read
// copies each block once (block buffer to frame); the simulated device copies each
// block into the block buffer first (standing in for the bus), on its own thread.
//
// Time is the steady clock (no virtual clock is installed): frames are due at once
// (period 0) and the figures are real bytes per second.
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

constexpr uint32_t kWidth = 4096;
constexpr uint32_t kHeight = 6144;
constexpr uint32_t kFrameBytes = kWidth * kHeight * 2;
constexpr uint32_t kBlockSize = 1 << 20;

struct Rig {
  camsim::Simulator sim;
  int resolution = 0;
  ostrel::ModelRecord record;
  std::unique_ptr<camsim::FrameStream> stream;
  std::unique_ptr<ostrel::CUsb> usb;
  std::vector<uint8_t> frame = std::vector<uint8_t>(kFrameBytes);

  explicit Rig(uint32_t blocks) {
    camsim::SimCamera& cam = sim.Plug(*camsim::FindProfile("SIMUSB3"));
    camsim::FrameStream::Settings s;
    s.frame.geometry = {kWidth, kHeight, camsim::PixelEncoding::kRaw16, 16};
    s.frame.period_ms = 0;
    s.pattern_period = 1;
    stream = std::make_unique<camsim::FrameStream>(cam, s);
    ostrel::SetUsbBackendForTesting(&sim.backend());
    record.blocksize = kBlockSize;
    usb = std::make_unique<ostrel::CUsb>(&resolution, uint8_t(2), &record, nullptr, sim.Path(cam), blocks, 0);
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

void BM_UsbGrabFrame(benchmark::State& state) {
  Rig rig(uint32_t(state.range(0)));
  if (!rig.usb) {
    state.SkipWithError("open failed");
    return;
  }
  ostrel::FrameReadSettings settings;
  for (auto _ : state) {
    const int32_t r = ostrel::UsbGrabFrame(*rig.usb, settings, rig.frame.data(), nullptr, kFrameBytes, 5000, 0,
                                           nullptr);
    if (r != 1) {
      state.SkipWithError("frame read failed");
      return;
    }
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_UsbGrabFrame)->Arg(4)->Arg(10)->Arg(26)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

void BM_Memcpy48MB(benchmark::State& state) {
  std::vector<uint8_t> from(kFrameBytes, 0x5A);
  std::vector<uint8_t> to(kFrameBytes, 0);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kFrameBytes);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * kFrameBytes);
}
BENCHMARK(BM_Memcpy48MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
