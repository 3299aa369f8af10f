#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "models/frame/packet_placement.h"

namespace ostrel {
namespace {

// The receiving thread places blocks while the reading thread waits on the count:
// once the count says a block is in, its bytes are visible to the reader.
TEST(PacketPlacementThreads, TheReaderSeesEveryCountedBlockInTheFrame) {
  constexpr uint32_t kBlock = 4096;
  constexpr uint32_t kBlocks = 64;
  std::vector<std::vector<uint8_t>> blocks(kBlocks, std::vector<uint8_t>(kBlock));
  std::vector<const uint8_t*> buffers;
  std::vector<uint32_t> returned(kBlocks, kBlock);
  for (uint32_t b = 0; b < kBlocks; ++b) {
    for (uint32_t i = 0; i < kBlock; ++i) blocks[b][i] = uint8_t(b * 31 + i);
    buffers.push_back(blocks[b].data());
  }
  returned.back() = kBlock / 2;
  std::vector<uint8_t> frame(kBlock * (kBlocks - 1) + kBlock / 2);
  GrabPlan plan;
  plan.destination = frame.data();
  plan.block_count = kBlocks;
  plan.block_size = kBlock;
  plan.last_bytes = kBlock / 2;
  plan.bytes_read = returned.data();
  plan.buffers = buffers.data();
  // Tiles of 64 x 8 pixels, four across, so every block is scattered.
  const PlacementLayout layout = TileLayout(64, 8, 4, 256, 1);

  std::thread receiver([&] {
    PlacementState state;
    for (uint32_t b = 0; b < kBlocks; ++b)
      ASSERT_TRUE(PlaceBlock(plan, b, layout, state, frame.size()));
  });
  // Each block as it is counted: its first byte is where the layout puts it.
  uint32_t seen = 0;
  while (seen < kBlocks) {
    const uint32_t done = plan.blocks_done.load(std::memory_order_acquire);
    for (; seen < done; ++seen) {
      const uint64_t at = layout.piece_offset(layout, uint64_t(seen) * kBlock / layout.piece_bytes);
      EXPECT_EQ(frame[at], blocks[seen][0]) << seen;
    }
    std::this_thread::yield();
  }
  receiver.join();
  EXPECT_EQ(plan.blocks_done.load(), kBlocks);
}

}  // namespace
}  // namespace ostrel
