// CM2910's work per frame for a 27200 x 2048 band, next to one memcpy of the same bytes
// measured in the same run (target: 50 % of memcpy or better; the re-ordering touches
// every byte twice): the quadrant placement of the band block by block as the transfer
// completes (the camera's 512 KiB USB 3 transfer blocks, and 1 MiB ones), each half-line
// re-ordered (taps, 5-byte words, mirrored right halves) as its block completes it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "models/group3/cm2910_driver.h"

namespace {

using ostrel::models::group3::Cm2910Layout;
using ostrel::models::group3::Cm2910PlaceBlock;
using ostrel::models::group3::kCm2910Footer;
using ostrel::models::group3::kCm2910Width;

constexpr uint32_t kLines = 2048;
constexpr size_t kBytes = size_t(kCm2910Width) * kLines + kCm2910Footer;

// The argument is the block size.
void BM_Cm2910PlaceAndReorderBand(benchmark::State& state) {
  const uint32_t block = uint32_t(state.range(0));
  std::vector<uint8_t> stream(kBytes);
  for (size_t i = 0; i < kBytes; ++i) stream[i] = uint8_t(i * 13);
  std::vector<uint8_t> band(kBytes);
  std::vector<uint8_t> scratch(ostrel::models::group3::kCm2910ReorderScratch);
  const uint32_t blocks = uint32_t((kBytes + block - 1) / block);
  std::vector<const uint8_t*> buffers(blocks);
  std::vector<uint32_t> lengths(blocks);
  for (uint32_t i = 0; i < blocks; ++i) {
    buffers[i] = stream.data() + size_t(i) * block;
    lengths[i] = uint32_t(std::min<size_t>(block, kBytes - size_t(i) * block));
  }
  const ostrel::PlacementLayout layout = Cm2910Layout(kLines, kCm2910Width);
  for (auto _ : state) {
    ostrel::GrabPlan plan;
    plan.destination = band.data();
    plan.block_count = blocks;
    plan.block_size = block;
    plan.last_bytes = lengths.back();
    plan.frame_size = uint32_t(kBytes);
    plan.bytes_read = lengths.data();
    plan.buffers = buffers.data();
    ostrel::PlacementState place;
    for (uint32_t i = 0; i < blocks; ++i) {
      if (!Cm2910PlaceBlock(plan, i, layout, place, band.size(), scratch.data())) state.SkipWithError("block refused");
    }
    benchmark::DoNotOptimize(band.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

void BM_MemcpyBand(benchmark::State& state) {
  std::vector<uint8_t> from(kBytes, 7);
  std::vector<uint8_t> to(kBytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), kBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}

BENCHMARK(BM_Cm2910PlaceAndReorderBand)->Arg(1 << 19)->Arg(1 << 20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyBand)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
