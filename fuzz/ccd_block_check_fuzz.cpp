// The CCD cameras' block check with hostile frames: a camera row, requested size,
// depth, block size and buffer size the input chooses, then blocks of any length
// (short, long, empty, longer than the block size) handed in any order of restarts,
// as the reader does after a refused block, and beyond the plan. The buffer is
// allocated at exactly its size, so a store past it is caught; a refused block must
// leave the counter where it was and the state at its restart field.
//
// Input: [0] row (mod 42), [1] bit 0: deep samples, [2-5] width, [6-9] height,
// [10-13] block size (1..512 KiB), [14-17] buffer bytes (below 8 MiB), then per block
// a length (u16: 0xFFFF the length a sound camera sends at this place, else the low 15
// bits mod (block size + 2); bit 15 restarts the frame after this block as the
// reader's retry does) until the input ends; blocks after the frame's last go on.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "models/ccd/frame_read_test_support.h"

namespace {

constexpr size_t kHeader = 18;
constexpr uint64_t kMostBytesFed = 16u << 20;  // the check's cost is per byte fed

uint32_t CcdFuzzU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// What a sound camera sends as block `number` (from 1): a frame or field end is
// shorter, a skip-layout field k's end k - 1 bytes longer than the first's.
uint32_t CcdFuzzSoundLength(const ostrel::GrabPlan& plan,
                            const ostrel::models::ccd::InterlaceGeometry& g, uint32_t number) {
  using ostrel::models::ccd::CcdBlockLayout;
  const uint32_t bs = plan.block_size;
  if (g.layout == CcdBlockLayout::kSkip) {
    const uint32_t f = g.blocks_per_field;
    return f != 0 && number % f == 0 ? g.field_bytes % bs + number / f - 1 : bs;
  }
  if (number != plan.block_count) return bs;
  return g.layout == CcdBlockLayout::kField ? g.frame_bytes % bs : plan.last_bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  using namespace ostrel::models::ccd;
  if (size < kHeader) return 0;
  const CcdReadRow& row = kCcdReadRows[data[0] % kCcdReadRows.size()];
  const bool deep = (data[1] & 1) != 0;
  const uint32_t width = CcdFuzzU32(data + 2);
  const uint32_t height = CcdFuzzU32(data + 6);
  const uint32_t block_size = CcdFuzzU32(data + 10) % (1u << 19) + 1;
  const uint32_t capacity = CcdFuzzU32(data + 14) % (8u << 20);

  const CcdReadPlan read = PlanCcdRead(row, width, height, deep, block_size, false, 0);
  // One block buffer a byte longer than a block, so a too-long block has bytes to show.
  std::vector<uint8_t> block(size_t(block_size) + 1, 0x5A);
  const uint8_t* buffer = block.data();
  uint32_t returned = 0;
  // Exactly `capacity` bytes: ASan reports any store past them.
  std::unique_ptr<uint8_t[]> frame(new uint8_t[capacity == 0 ? 1 : capacity]);

  GrabPlan plan;
  PlanBlocksAsTheReader(plan, read, block_size, frame.get(), &returned, &buffer);
  InterlaceState state = read.state;

  const uint8_t* patch = data + kHeader;
  const size_t patches = (size - kHeader) / 2;
  uint64_t fed = 0;
  for (size_t i = 0; i < patches && fed < kMostBytesFed; ++i) {
    const uint32_t w = uint32_t(patch[2 * i] | patch[2 * i + 1] << 8);
    returned = w == 0xFFFF
                   ? std::min(CcdFuzzSoundLength(plan, read.geometry, plan.blocks_done.load() + 1),
                              block_size + 1)
                   : (w & 0x7FFF) % (block_size + 2);
    fed += returned;
    const uint32_t before = plan.blocks_done.load();
    if (PlaceCcdBlock(plan, 0, read.geometry, state, capacity)) {
      if (plan.blocks_done.load() != before + 1 || before >= plan.block_count) __builtin_trap();
    } else {
      if (plan.blocks_done.load() != before) __builtin_trap();  // a refusal never counts
      if (read.geometry.layout != CcdBlockLayout::kPlain &&
          !(state == InterlaceState{.field = read.geometry.restart_field})) {
        __builtin_trap();  // a refusal restarts the frame on its tabled field
      }
    }
    if ((w & 0x8000) != 0) plan.blocks_done.store(0);
  }
  return 0;
}
