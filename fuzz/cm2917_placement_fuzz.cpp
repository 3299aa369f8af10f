// The nine-sensor mosaic's placement of USB blocks and the footer read after it, with
// hostile block lengths and counts: a pixel format (bytes per pixel), block size,
// buffer size, stream length and the footer's form the input chooses, blocks that are
// short, long, empty or beyond the plan. The buffer is allocated at exactly its size,
// so a store or footer read past it is caught.
//
// Input: [0] format index, [1] footer (bit 0: the 132-byte GPS footer), [2-5] block size
// (1..256 KiB), [6-9] buffer bytes (below 8 MiB), [10-17] stream bytes before the footer
// (any u64, placed only up to 8 MiB and 2047 blocks), then per block a returned-length patch (u16:
// 0xFFFF keeps the true length; a high bit set counts the block twice) until the input
// ends.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "models/group3/cm2917_driver.h"

namespace {

constexpr size_t kHeader = 18;
constexpr uint64_t kMostPlaced = 8u << 20;

uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  using namespace ostrel::models::group3;
  if (size < kHeader) return 0;
  const uint8_t format = data[0];
  const TrailerForm footer{.length = (data[1] & 1) != 0 ? 132u : 68u, .counter_at = 48, .stamp_at = 56,
                           .divisor = 100.0, .gps_at = (data[1] & 1) != 0 ? 64u : 0u};
  const uint32_t block_size = U32(data + 2) % (1u << 18) + 1;
  const uint32_t capacity = U32(data + 6) % (8u << 20);
  const uint64_t pixel_bytes = uint64_t(U32(data + 10)) | uint64_t(U32(data + 14)) << 32;
  // At most 2048 blocks a frame: the placement's cost is per block, not per byte.
  const uint64_t stream = std::min<uint64_t>({pixel_bytes, kMostPlaced, uint64_t(block_size) * 2047}) + footer.length;

  const PlacementLayout layout = Cm2917Layout(Cm2917BytesPerPixel(format));
  const uint32_t blocks = uint32_t(stream / block_size + 1);
  std::vector<uint8_t> block(block_size, 0xA5);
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
  plan.frame_size = uint32_t(std::min<uint64_t>(stream, 0xFFFFFFFFu));
  plan.bytes_read = returned.data();
  plan.buffers = buffers.data();
  PlacementState state;
  for (uint32_t i = 0; i < blocks; ++i) {
    (void)PlaceBlock(plan, i, layout, state, capacity);
    if (twice[i]) (void)PlaceBlock(plan, i, layout, state, capacity);
  }
  PlbFrameInfo info;
  (void)Cm2917DecodeFooter(footer, {frame.get(), capacity}, layout, pixel_bytes, info);
  return 0;
}
