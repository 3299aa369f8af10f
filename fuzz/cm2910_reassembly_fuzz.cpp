// CM2910's quadrant reassembly of USB blocks and the line re-ordering after it, with
// hostile block lengths and counts: the window's lines, the bytes of a line (the 8-bit
// line, the 2-byte line, or any other), the block size, buffer size and stream length
// the input chooses, blocks that are short, long, empty, counted twice or beyond the
// plan. The buffer is allocated at exactly its size, so a store past it is caught.
//
// Input: [0-1] lines (u16), [2] line kind (0: 27200 bytes, 1: 54400, else [3-4] as the
// line bytes, 32 at least: the placement's cost is per piece), [5-7] block size (1..256 KiB), [8-11] buffer bytes (below 4 MiB),
// [12-15] stream bytes before the footer (placed only up to 4 MiB and 2047 blocks),
// then per block a returned-length patch (u16: 0xFFFF keeps the true length; a high bit
// set places the block twice) until the input ends.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "models/group3/cm2910_driver.h"

namespace {

constexpr size_t kHeader = 16;
constexpr uint64_t kMostPlaced = 4u << 20;

uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  using namespace ostrel::models::group3;
  if (size < kHeader) return 0;
  const uint32_t lines = uint32_t(data[0] | data[1] << 8);
  const uint32_t line_bytes = data[2] == 0   ? kCm2910Width
                              : data[2] == 1 ? 2 * kCm2910Width
                                             : std::max<uint32_t>(uint32_t(data[3] | data[4] << 8), 32);
  const uint32_t block_size = (uint32_t(data[5]) | uint32_t(data[6]) << 8 | uint32_t(data[7] & 3) << 16) + 1;
  const uint32_t capacity = U32(data + 8) % (4u << 20);
  const uint64_t stream =
      std::min<uint64_t>({uint64_t(U32(data + 12)), kMostPlaced, uint64_t(block_size) * 2047}) + kCm2910Footer;

  const PlacementLayout layout = Cm2910Layout(lines, line_bytes);
  const uint32_t blocks = uint32_t(stream / block_size + 1);
  std::vector<uint8_t> block(block_size, 0x5A);
  std::vector<const uint8_t*> buffers(blocks, block.data());
  std::vector<uint32_t> returned(blocks);
  std::vector<bool> twice(blocks, false);
  const uint8_t* patch = data + kHeader;
  const size_t patches = (size - kHeader) / 2;
  for (uint32_t i = 0; i < blocks; ++i) {
    const uint32_t truth = i + 1 == blocks ? uint32_t(stream % block_size) : block_size;
    uint32_t r = truth;
    if (i < patches) {
      const uint32_t w = uint32_t(patch[2 * i] | patch[2 * i + 1] << 8);
      twice[i] = (w & 0x8000) != 0;
      if (w != 0xFFFF) r = std::min(w & 0x7FFF, block_size);  // never more than the block buffer holds
    }
    returned[i] = r;
  }
  std::unique_ptr<uint8_t[]> frame(new uint8_t[capacity == 0 ? 1 : capacity]);

  GrabPlan plan;
  plan.destination = frame.get();
  plan.block_count = blocks;
  plan.block_size = block_size;
  plan.last_bytes = uint32_t(stream % block_size);
  plan.frame_size = uint32_t(stream);
  plan.bytes_read = returned.data();
  plan.buffers = buffers.data();
  PlacementState state;
  std::vector<uint8_t> scratch(kCm2910ReorderScratch);
  for (uint32_t i = 0; i < blocks; ++i) {
    (void)Cm2910PlaceBlock(plan, i, layout, state, capacity, scratch.data());
    if (twice[i]) (void)Cm2910PlaceBlock(plan, i, layout, state, capacity, scratch.data());
  }
  // The line form of the re-ordering over the whole lines the buffer holds.
  if (line_bytes != 0) {
    Cm2910ReorderLines(frame.get(), std::min<uint32_t>(lines, capacity / line_bytes), line_bytes, scratch.data());
  }
  return 0;
}
