// Places the blocks of one frame with a layout, block size, buffer size and block
// lengths the input chooses: tile geometries of any size (0 included), offsets that
// land anywhere, blocks that are short, long, empty or beyond the plan. The buffer is
// allocated at exactly its size, so a store past it is caught.
//
// Input: [0] layout (bit 0: tiles, else free offsets; bit 1: pieces of 0 bytes),
// [1-4] block size (1..64 KiB), [5-8] buffer bytes (below 256 KiB), [9-12] stream
// bytes (1..256 KiB), [13-36] six layout values (u32 each), then per block a returned
// length patch (u16: 0xFFFF keeps the true length) until the input ends.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "models/frame/packet_placement.h"

namespace {

constexpr size_t kHeader = 37;

uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint64_t FreeOffset(const ostrel::PlacementLayout& layout, uint64_t n) {
  // Any offset at all: a multiply-add that may wrap.
  return layout.values[0] + n * layout.values[1] + (n % (layout.values[2] + 1)) * layout.values[3];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kHeader) return 0;
  const uint8_t kind = data[0];
  const uint32_t block_size = U32(data + 1) % 65536 + 1;
  const uint32_t capacity = U32(data + 5) % (1u << 18);
  const uint32_t stream_bytes = U32(data + 9) % (1u << 18) + 1;
  uint32_t v[6];
  for (int i = 0; i < 6; ++i) v[i] = U32(data + 13 + 4 * i);

  ostrel::PlacementLayout layout;
  if (kind & 1) {
    layout = ostrel::TileLayout(v[0] % 8192, v[1] % 8192, v[2] % 16, v[3], v[4] % 4);
  } else {
    layout.piece_bytes = (kind & 2) ? 0 : v[0] % 65536;
    layout.piece_offset = &FreeOffset;
    for (int i = 0; i < 4; ++i)
      layout.values[size_t(i)] = uint64_t(v[i + 1]) * (i == 0 ? (v[5] & 0xFFFF) + 1 : 1);
  }

  const uint32_t blocks = stream_bytes / block_size + 1;
  std::vector<uint8_t> block(block_size, 0x5A);
  std::vector<const uint8_t*> buffers(blocks, block.data());
  std::vector<uint32_t> returned(blocks);
  const uint8_t* patch = data + kHeader;
  size_t patches = (size - kHeader) / 2;
  for (uint32_t i = 0; i < blocks; ++i) {
    const uint32_t truth = i + 1 == blocks ? stream_bytes % block_size : block_size;
    uint32_t r = truth;
    if (i < patches) {
      const uint32_t w = uint32_t(patch[2 * i] | patch[2 * i + 1] << 8);
      if (w != 0xFFFF) r = std::min(w, block_size);  // never more than the block buffer holds
    }
    returned[i] = r;
  }
  // Exactly `capacity` bytes: ASan reports any store past them.
  std::unique_ptr<uint8_t[]> frame(new uint8_t[capacity == 0 ? 1 : capacity]);

  ostrel::GrabPlan plan;
  plan.destination = frame.get();
  plan.block_count = blocks;
  plan.block_size = block_size;
  plan.last_bytes = stream_bytes % block_size;
  plan.frame_size = stream_bytes;
  plan.bytes_read = returned.data();
  plan.buffers = buffers.data();
  ostrel::PlacementState state;
  // Every block once, then a few beyond the plan; a refused block restarts the frame
  // as the reader's retry does.
  for (uint32_t i = 0; i < blocks + 2; ++i) {
    const uint32_t index = i < blocks ? i : blocks - 1;
    if (!ostrel::PlaceBlock(plan, index, layout, state, capacity)) {
      if (!(state == ostrel::PlacementState{})) __builtin_trap();  // a refusal resets the placement
    }
  }
  return 0;
}
