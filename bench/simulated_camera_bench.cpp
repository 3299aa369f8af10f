// A program's view of a simulated camera: libostrel.so (linked as any program links it)
// with OSTREL_SIMULATE naming a 4K RAW8 model (3840 x 2160, monochrome) streaming in
// pull mode at its shortest exposure. Each iteration waits for the next announced
// image and pulls it as 8-bit grey with Ostrel_PullImageV4; the time reported is that
// of the pull alone, next to a memcpy of the same bytes in the same run. "frames/s" is
// the rate at which images arrived (the simulated camera's own pace).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <vector>

#include "ostrel.h"

namespace {

constexpr const char* kModel = "SIM-M157E";
constexpr uint32_t kWidth = 3840;
constexpr uint32_t kHeight = 2160;

struct Announced {
  std::mutex mutex;
  std::condition_variable changed;
  uint64_t images = 0;

  static void OnEvent(unsigned event, void* ctx) {
    if (event != OSTREL_EVENT_IMAGE) return;
    auto* a = static_cast<Announced*>(ctx);
    std::lock_guard lock(a->mutex);
    ++a->images;
    a->changed.notify_all();
  }
  bool WaitBeyond(uint64_t seen) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, std::chrono::seconds(10), [&] { return images > seen; });
  }
};

void BM_PullImageV4From4KRaw8(benchmark::State& state) {
  setenv("OSTREL_SIMULATE", kModel, 1);  // read when the library first looks for devices
  std::vector<CameraDevice> list(OSTREL_MAX_CAMERAS);
  list.resize(Ostrel_EnumV2(list.data()));
  HOstrel h = list.empty() ? nullptr : Ostrel_Open(list[0].id);
  if (h == nullptr) {
    state.SkipWithError("the simulated camera did not open");
    return;
  }
  uint32_t lowest = 0, highest = 0, initial = 0;
  Ostrel_get_ExpTimeRange(h, &lowest, &highest, &initial);
  Ostrel_put_ExpoTime(h, lowest);
  Announced announced;
  std::vector<uint8_t> image(size_t(kWidth) * kHeight);
  FrameInfo info{};
  if (Ostrel_StartPullModeWithCallback(h, &Announced::OnEvent, &announced) < 0 || !announced.WaitBeyond(0) ||
      Ostrel_PullImageV4(h, image.data(), 0, 8, -1, &info) < 0 || info.width != kWidth) {
    state.SkipWithError("no 4K image");
    Ostrel_Close(h);
    return;
  }
  // One pull per announcement: images announced and not pulled hold the camera's buffers.
  uint64_t pulled = 1;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    if (!announced.WaitBeyond(pulled)) {
      state.SkipWithError("stream stalled");
      break;
    }
    const auto t0 = std::chrono::steady_clock::now();
    const HRESULT hr = Ostrel_PullImageV4(h, image.data(), 0, 8, -1, &info);
    const auto t1 = std::chrono::steady_clock::now();
    if (hr < 0) {
      state.SkipWithError("pull failed");
      break;
    }
    benchmark::DoNotOptimize(image.data());
    state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
    ++pulled;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  state.counters["frames/s"] = double(state.iterations()) / seconds;
  state.SetBytesProcessed(int64_t(state.iterations()) * kWidth * kHeight);
  Ostrel_Stop(h);
  Ostrel_Close(h);
}
BENCHMARK(BM_PullImageV4From4KRaw8)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

void BM_Memcpy4KRaw8(benchmark::State& state) {
  std::vector<uint8_t> from(size_t(kWidth) * kHeight, 0x5A), to(from.size());
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(from.size()));
}
BENCHMARK(BM_Memcpy4KRaw8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
