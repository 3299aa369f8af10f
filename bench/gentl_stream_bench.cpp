// Frames per second of a 4K RAW8 stream from the simulated producer through the
// stream engine and onframe into front buffers (a consumer thread returns each full
// buffer at once, standing for the pipeline; returned buffers go back to the producer
// by their handles), next to a loop doing one memcpy of the same frame per frame into
// as many buffers: the producer's fill is one copy, so the memcpy loop is the road's
// ceiling.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "base/config/implcfg.h"
#include "device/camera/front_buffer.h"
#include "device/transport_roads.h"
#include "gentl/gentl_test_support.h"
#include "gentl/gentl_transport.h"
#include "gentl/tl_impl.h"
#include "gentl/tl_mngr.h"
#include "ostrel.h"
#include "win/clock.h"

namespace {

constexpr uint32_t kWidth = 3840, kHeight = 2160;
constexpr size_t kFrame = size_t(kWidth) * kHeight;
constexpr int kFramesPerIteration = 8;
constexpr int kStoreBuffers = 4;

// The simulated producer with one 4K camera, started through DllInitTL; answers the
// camera's identifier once its first device pass listed it, else empty.
std::string StartProducer(gentlsim::Producer& sim) {
  pcisim::CameraDescription camera = ostrel::testing::GentlCamera("B1", "SimGenTL-4K");
  camera.sensor_width = kWidth;
  camera.sensor_height = kHeight;
  sim.AddInterface("if0", "CL");
  sim.AddDevice("if0", "cam4k", camera);
  sim.SetFrame("cam4k", std::vector<uint8_t>(kFrame, 0x5A), 0);
  const std::string path = ostrel::testing::ProducerCopy("bench.cti");
  const char* paths[] = {path.c_str(), nullptr};
  if (DllInitTL(paths, nullptr, nullptr) != 0) return {};
  while (ostrel::TLManager() != nullptr && ostrel::TLManager()->rounds() < 1) win::SleepMs(50);
  return "^0^cam4k";
}

void Road(benchmark::State& state) {
  gentlsim::Producer sim(ostrel::testing::ProducerCopy("bench.cti"));
  const std::string id = StartProducer(sim);
  std::shared_ptr<ostrel::TLCam> cam = id.empty() ? nullptr : ostrel::TLManager()->FindTLCam(id);
  if (!cam) {
    state.SkipWithError("the simulated producer listed no camera");
    ostrel::ResetGentlForTesting();
    return;
  }
  ostrel::Implcfg config("GentlBench", "");
  ostrel::FrontBufferStore store(kStoreBuffers, 0);
  store.Init(kStoreBuffers, uint32_t(kFrame), [] { return uint8_t(0x01); });
  std::atomic<uint64_t> delivered{0};
  std::atomic<bool> consuming{true};
  {
    ostrel::TLImpl part(cam, cam->record, &config);
    store.SetHandBack([&](ostrel::FrontBuffer* const* buffers, uint32_t n) { part.RequeueBuffers(buffers, n); });
    std::thread consumer([&] {
      while (consuming) {
        store.full_event.Wait(10);
        while (ostrel::FrontBuffer* b = store.TakeFull(false)) {
          store.Return(b);
          ++delivered;
        }
      }
    });
    part.OpenCam([&](ostrel::FrontBuffer* given) { return store.Claim(given); },
                 [&](ostrel::FrontBuffer* b, bool ok) {
                   if (ok) store.QueueFull(b, false);
                   else store.Return(b);
                 });
    if (part.EnableAcquisition(store.descriptors(), store.count()) != 1) {
      state.SkipWithError("the stream did not start");
    } else {
      for (auto _ : state) {
        const uint64_t target = delivered.load() + kFramesPerIteration;
        while (delivered.load() < target) std::this_thread::yield();
      }
      state.SetItemsProcessed(state.iterations() * kFramesPerIteration);
      state.SetBytesProcessed(state.iterations() * kFramesPerIteration * int64_t(kFrame));
    }
    part.EnableAcquisition(nullptr, 0);
    consuming = false;
    consumer.join();
    store.SetHandBack({});
  }
  ostrel::ResetGentlForTesting();
}

// One memcpy of the frame per frame into a ring of as many buffers as the road's store
// holds, so both sides move the same bytes through the same amount of memory.
void Memcpy(benchmark::State& state) {
  std::vector<uint8_t> source(kFrame, 0x5A);
  std::vector<std::vector<uint8_t>> targets(kStoreBuffers, std::vector<uint8_t>(kFrame));
  int next = 0;
  for (auto _ : state) {
    for (int i = 0; i < kFramesPerIteration; ++i) {
      std::vector<uint8_t>& target = targets[size_t(next)];
      next = (next + 1) % kStoreBuffers;
      std::memcpy(target.data(), source.data(), kFrame);
      benchmark::DoNotOptimize(target.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kFramesPerIteration);
  state.SetBytesProcessed(state.iterations() * kFramesPerIteration * int64_t(kFrame));
}

// For information: the same stream through the whole camera object as a program sees
// it (exports, push mode, the pipeline a run-time model gets), counted in the callback.
void CameraObject(benchmark::State& state) {
  gentlsim::Producer sim(ostrel::testing::ProducerCopy("bench.cti"));
  ostrel::RegisterGentlTransport();
  const std::string id = StartProducer(sim);
  HOstrel h = id.empty() ? nullptr : Ostrel_Open(id.c_str());
  struct Count {
    std::atomic<uint64_t> frames{0};
    static void Callback(const void* data, const FrameInfo*, int, void* ctx) {
      if (data != nullptr) ++static_cast<Count*>(ctx)->frames;
    }
  } count;
  if (h == nullptr || Ostrel_StartPushModeV4(h, &Count::Callback, &count, nullptr, nullptr) < 0) {
    state.SkipWithError("the simulated producer did not open or stream");
  } else {
    for (auto _ : state) {
      const uint64_t target = count.frames.load() + kFramesPerIteration;
      while (count.frames.load() < target) std::this_thread::yield();
    }
    Ostrel_Stop(h);
    state.SetItemsProcessed(state.iterations() * kFramesPerIteration);
  }
  if (h != nullptr) Ostrel_Close(h);
  ostrel::ResetGentlForTesting();
  ostrel::UnregisterTransport('^');
}

}  // namespace

BENCHMARK(CameraObject)->Name("GentlStream/RAW8/CameraObject")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Road)->Name("GentlStream/RAW8/Road")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Memcpy)->Name("GentlStream/RAW8/Memcpy")->UseRealTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
