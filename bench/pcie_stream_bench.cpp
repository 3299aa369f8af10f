// Frames per second of a 4K stream from the simulated card through the DMA engine
// into front buffers (a consumer thread returns each full buffer at once, standing
// for the pipeline), next to a loop doing one memcpy of the same frame per frame into
// as many buffers: the simulated DMA read is one copy, so the memcpy loop is the
// road's ceiling.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "catalogue/model_table.h"
#include "device/camera/front_buffer.h"
#include "pcie/pci_cam.h"
#include "pcie/pci_eng.h"
#include "pcie/pci_packets.h"
#include "device/transport_roads.h"
#include "pcie/pci_mngr.h"
#include "pcie/pcie_transport.h"
#include "pcie/sim_backend.h"
#include "win/event.h"
#include "ostrel.h"

namespace {

constexpr uint32_t kWidth = 3840, kHeight = 2160;
constexpr int kFramesPerIteration = 8;
constexpr int kStoreBuffers = 4;

pcisim::CardProfile Profile(const char* format) {
  pcisim::CardProfile p;
  p.camera.sensor_width = kWidth;
  p.camera.sensor_height = kHeight;
  p.camera.pixel_formats = {format};
  p.frame_interval_ms = 0;
  return p;
}

void Road(benchmark::State& state, const char* format) {
  pcie::SimBackend backend;
  auto card = std::make_shared<pcisim::SimCard>(Profile(format));
  backend.AddCard(card);
  const auto files = backend.ListInterfaces().at(0);
  const auto opened = backend.Open(files.register_path);
  auto base = std::make_shared<ostrel::PciBase>(ostrel::IdFromPath(files.interface_path), files.interface_path,
                                                opened.handle, backend);
  auto models = std::make_unique<ostrel::ModelTable>();
  auto cam = std::make_shared<ostrel::PciCam>(base, *models);
  const size_t frame = card->FrameBytes();

  ostrel::FrontBufferStore store(kStoreBuffers, 0);
  store.Init(kStoreBuffers, uint32_t(frame), [] { return uint8_t(0x01); });
  std::atomic<uint64_t> delivered{0};
  std::atomic<bool> consuming{true};
  std::thread consumer([&] {
    while (consuming) {
      store.full_event.Wait(10);
      while (ostrel::FrontBuffer* b = store.TakeFull(false)) {
        store.Return(b);
        ++delivered;
      }
    }
  });
  {
    ostrel::PciEng engine(
        cam, [&](ostrel::FrontBuffer*) { return store.TakeFree(); },
        [&](ostrel::FrontBuffer* b, bool ok) {
          if (ok) store.QueueFull(b, false);
          else store.Return(b);
        },
        &store.free_event, frame);
    for (auto _ : state) {
      const uint64_t target = delivered.load() + kFramesPerIteration;
      while (delivered.load() < target) std::this_thread::yield();
    }
  }
  consuming = false;
  consumer.join();
  state.SetItemsProcessed(state.iterations() * kFramesPerIteration);
  state.SetBytesProcessed(state.iterations() * kFramesPerIteration * int64_t(frame));
}

// One memcpy of the frame per frame into a ring of as many buffers as the road's store
// holds, so both sides move the same bytes through the same amount of memory (one
// target alone would stay in the cache, which the road's four buffers cannot).
void Memcpy(benchmark::State& state, const char* format) {
  constexpr int kRing = kStoreBuffers;
  const size_t frame = size_t(kWidth) * kHeight * (std::strcmp(format, "Mono8") == 0 ? 1 : 2);
  std::vector<uint8_t> source(frame, 0x5A);
  std::vector<std::vector<uint8_t>> targets(kRing, std::vector<uint8_t>(frame));
  int next = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFramesPerIteration; ++i) {
      std::vector<uint8_t>& target = targets[size_t(next)];
      next = (next + 1) % kRing;
      std::memcpy(target.data(), source.data(), frame);
      benchmark::DoNotOptimize(target.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kFramesPerIteration);
  state.SetBytesProcessed(state.iterations() * kFramesPerIteration * int64_t(frame));
}

// For information: the same stream through the whole camera object as a program sees
// it (the exports, push mode, the pipeline a run-time model gets), frames counted in
// the program's callback.
void CameraObject(benchmark::State& state, const char* format) {
  pcie::SimBackend backend;
  auto card = std::make_shared<pcisim::SimCard>(Profile(format));
  backend.AddCard(card);
  pcie::SetPciBackendForTesting(&backend);
  ostrel::RegisterPciTransport();
  HOstrel h = nullptr;
  if (DllInitPci(nullptr, nullptr) == 0) {
    while (ostrel::PciManager() != nullptr && ostrel::PciManager()->pass() < 1) win::SleepMs(50);
    h = Ostrel_Open(("|" + ostrel::IdFromPath(card->interface_path())).c_str());
  }
  struct Count {
    std::atomic<uint64_t> frames{0};
    static void Callback(const void* data, const FrameInfo*, int, void* ctx) {
      if (data != nullptr) ++static_cast<Count*>(ctx)->frames;
    }
  } count;
  if (h == nullptr || Ostrel_StartPushModeV4(h, &Count::Callback, &count, nullptr, nullptr) < 0) {
    state.SkipWithError("the simulated card did not open or stream");
  } else {
    for (auto _ : state) {
      const uint64_t target = count.frames.load() + kFramesPerIteration;
      while (count.frames.load() < target) std::this_thread::yield();
    }
    Ostrel_Stop(h);
    state.SetItemsProcessed(state.iterations() * kFramesPerIteration);
  }
  if (h != nullptr) Ostrel_Close(h);
  ostrel::ResetPciForTesting();
  ostrel::UnregisterTransport('|');
  pcie::SetPciBackendForTesting(nullptr);
}

}  // namespace

BENCHMARK_CAPTURE(CameraObject, RAW8, "Mono8")->Name("PcieStream/RAW8/CameraObject")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Road, RAW8, "Mono8")->Name("PcieStream/RAW8/Road")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Memcpy, RAW8, "Mono8")->Name("PcieStream/RAW8/Memcpy")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Road, RAW16, "Mono16")->Name("PcieStream/RAW16/Road")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Memcpy, RAW16, "Mono16")->Name("PcieStream/RAW16/Memcpy")->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
