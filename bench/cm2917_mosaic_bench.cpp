// The nine-sensor mosaic's work per frame, each next to one memcpy of the same bytes
// measured in the same run (target: 50 % of memcpy or better):
//   - the placement of a full 7680 x 6144 8-bit frame, block by block as the transfer
//     completes (1 MiB blocks, nine 2560 x 2048 sensor images into their tiles), against
//     memcpy of the frame's bytes;
//   - the dual-gain merge of a 7680 x 6144 pair of 16-bit frames (half the second
//     samples below the threshold), against memcpy of one 16-bit frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "models/group3/cm2917_driver.h"

namespace {

using ostrel::models::group3::Cm2917Layout;
using ostrel::models::group3::Cm2917MergeHdr;

constexpr size_t kPixels = size_t(7680) * 6144;
constexpr uint32_t kBlock = 1u << 20;

void BM_Cm2917PlaceFullFrame(benchmark::State& state) {
  const size_t bytes = kPixels + 68;
  std::vector<uint8_t> stream(bytes);
  for (size_t i = 0; i < bytes; ++i) stream[i] = uint8_t(i * 13);
  std::vector<uint8_t> mosaic(bytes);
  const uint32_t blocks = uint32_t((bytes + kBlock - 1) / kBlock);
  std::vector<const uint8_t*> buffers(blocks);
  std::vector<uint32_t> lengths(blocks);
  for (uint32_t i = 0; i < blocks; ++i) {
    buffers[i] = stream.data() + size_t(i) * kBlock;
    lengths[i] = uint32_t(std::min<size_t>(kBlock, bytes - size_t(i) * kBlock));
  }
  const ostrel::PlacementLayout layout = Cm2917Layout(1);
  for (auto _ : state) {
    ostrel::GrabPlan plan;
    plan.destination = mosaic.data();
    plan.block_count = blocks;
    plan.block_size = kBlock;
    plan.last_bytes = lengths.back();
    plan.bytes_read = lengths.data();
    plan.buffers = buffers.data();
    ostrel::PlacementState place;
    for (uint32_t i = 0; i < blocks; ++i) {
      if (!ostrel::PlaceBlock(plan, i, layout, place, mosaic.size())) state.SkipWithError("block refused");
    }
    benchmark::DoNotOptimize(mosaic.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_MemcpyFullFrame(benchmark::State& state) {
  const size_t bytes = kPixels + 68;
  std::vector<uint8_t> from(bytes, 7);
  std::vector<uint8_t> to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_Cm2917MergeHdr(benchmark::State& state) {
  // Each pass merges the previous pass's output again: the same work every time.
  std::vector<uint16_t> first(kPixels);
  std::vector<uint16_t> second(kPixels);
  for (size_t i = 0; i < kPixels; ++i) {
    first[i] = uint16_t(i);
    second[i] = uint16_t(i * 2654435761u >> 16);
  }
  for (auto _ : state) {
    Cm2917MergeHdr(first, second, 2304, 100, 0x8000);
    benchmark::DoNotOptimize(first.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels * 2));
}

void BM_MemcpyHdrFrame(benchmark::State& state) {
  std::vector<uint16_t> from(kPixels, 7);
  std::vector<uint16_t> to(kPixels);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kPixels * 2);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kPixels * 2));
}

}  // namespace

BENCHMARK(BM_Cm2917PlaceFullFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyFullFrame)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Cm2917MergeHdr)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MemcpyHdrFrame)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
