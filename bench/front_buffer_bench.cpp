// Restarting a stream: the camera's stop disarms its front-buffer store and the next
// start arms it again, after which the grab writes a frame into every buffer. Four
// buffers (the default) of a 20 MP sensor at two bytes a sample.
//   Kept:  the store keeps its blocks across the stop, as the camera does now.
//   Freed: the blocks are freed at the stop and allocated again at the start (the
//          camera's old way): fresh mappings, each page faulted in by the first frame.
// The peer is writing the same frames into blocks already in use (memset), the floor
// of any restart. Counters: page faults per restart (minor, from getrusage).
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "device/camera/front_buffer.h"

namespace {

constexpr uint32_t kBuffers = 4;
constexpr uint32_t kFrameBytes = 5472u * 3648u * 2u;

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

void FillFrames(ostrel::FrontBufferStore& store) {
  for (uint32_t i = 0; i < store.count(); ++i) {
    ostrel::FrontBuffer& d = store.descriptors()[i];
    std::memset(d.data, int(i + 1), d.capacity);
    benchmark::DoNotOptimize(d.data);
  }
}

void Restart(benchmark::State& state, bool keep) {
  ostrel::FrontBufferStore store(kBuffers, 0);
  if (store.Init(kBuffers, kFrameBytes, {}) != kBuffers) {
    state.SkipWithError("no memory for the frames");
    return;
  }
  FillFrames(store);
  const long faults = MinorFaults();
  for (auto _ : state) {
    if (keep) {
      store.Disarm();
    } else {
      store.Fini();
    }
    if (store.Init(kBuffers, kFrameBytes, {}) != kBuffers) {
      state.SkipWithError("no memory for the frames");
      return;
    }
    FillFrames(store);
    benchmark::ClobberMemory();
  }
  state.counters["faults"] =
      benchmark::Counter(double(MinorFaults() - faults) / double(state.iterations()));
  state.SetBytesProcessed(int64_t(state.iterations()) * kBuffers * kFrameBytes);
}

void BM_RestartKept(benchmark::State& state) {
  Restart(state, true);
}
void BM_RestartFreed(benchmark::State& state) {
  Restart(state, false);
}

void BM_PeerWriteFramesOnly(benchmark::State& state) {
  std::vector<std::vector<uint8_t>> frames(kBuffers, std::vector<uint8_t>(kFrameBytes, 0));
  const long faults = MinorFaults();
  for (auto _ : state) {
    for (uint32_t i = 0; i < kBuffers; ++i) {
      std::memset(frames[i].data(), int(i + 1), kFrameBytes);
      benchmark::DoNotOptimize(frames[i].data());
    }
    benchmark::ClobberMemory();
  }
  state.counters["faults"] =
      benchmark::Counter(double(MinorFaults() - faults) / double(state.iterations()));
  state.SetBytesProcessed(int64_t(state.iterations()) * kBuffers * kFrameBytes);
}

BENCHMARK(BM_RestartKept)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RestartFreed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerWriteFramesOnly)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
