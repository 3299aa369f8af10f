#include "models/frame/packet_placement.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace ostrel {
namespace {

// One frame's blocks as the USB layer hands them over: block i's bytes and the
// length it returned (which a test may make wrong).
struct Transfer {
  std::vector<std::vector<uint8_t>> blocks;
  std::vector<const uint8_t*> buffers;
  std::vector<uint32_t> returned;
  GrabPlan plan;

  // `stream` cut into blocks of `block_size` (a shorter last one).
  Transfer(const std::vector<uint8_t>& stream, uint32_t block_size, uint8_t* destination) {
    for (size_t at = 0; at < stream.size(); at += block_size) {
      const size_t n = std::min<size_t>(block_size, stream.size() - at);
      blocks.emplace_back(stream.begin() + ptrdiff_t(at), stream.begin() + ptrdiff_t(at + n));
    }
    for (const auto& b : blocks) {
      buffers.push_back(b.data());
      returned.push_back(uint32_t(b.size()));
    }
    plan.destination = destination;
    plan.block_count = uint32_t(blocks.size());
    plan.block_size = block_size;
    plan.last_bytes = uint32_t(blocks.back().size());
    plan.frame_size = uint32_t(stream.size());
    plan.bytes_read = returned.data();
    plan.buffers = buffers.data();
  }
  // Places every block in order; false at the first refused one.
  bool PlaceAll(const PlacementLayout& layout, PlacementState& state, uint64_t capacity) {
    for (uint32_t i = 0; i < blocks.size(); ++i) {
      if (!PlaceBlock(plan, i, layout, state, capacity)) return false;
    }
    return true;
  }
};

std::vector<uint8_t> Counting(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = uint8_t(i * 7 + 1);
  return v;
}

TEST(PacketPlacement, TilesReadOneAfterAnotherFormTheMosaic) {
  // The nine-sensor camera: tiles of 2560 x 2048 at one byte per pixel, three to a
  // row, 7680 pixels to a mosaic line; the trailer follows the mosaic.
  constexpr uint64_t kMosaic = 7680ull * 6144;
  std::vector<uint8_t> stream(kMosaic + 68);
  auto mark = [&](uint64_t at, uint8_t v) { stream[at] = v; };
  mark(2559, 1);                // last byte of tile 0, line 0
  mark(2560, 2);                // tile 0, line 1
  mark(2560ull * 2048, 3);      // first byte of tile 1 (the second sensor)
  mark(2560ull * 2048 * 3, 4);  // first byte of tile 3 (second row of tiles)
  mark(kMosaic - 1, 5);         // last byte of tile 8
  mark(kMosaic, 6);             // first trailer byte
  std::vector<uint8_t> frame(kMosaic + 68);
  Transfer t(stream, 1 << 20, frame.data());
  PlacementState state;
  ASSERT_TRUE(t.PlaceAll(TileLayout(2560, 2048, 3, 7680, 1), state, frame.size()));
  EXPECT_EQ(t.plan.blocks_done.load(), t.plan.block_count);
  struct Where {
    uint64_t line, column;
    uint8_t value;
  };
  const Where cases[] = {{0, 2559, 1}, {1, 0, 2},       {0, 2560, 3},
                         {2048, 0, 4}, {6143, 7679, 5}, {6144, 0, 6}};
  for (const Where& w : cases)
    EXPECT_EQ(frame[w.line * 7680 + w.column], w.value) << w.line << ", " << w.column;
}

TEST(PacketPlacement, PiecesSplitAcrossBlocksOfAnyLength) {
  // Tiles of 3 x 2 pixels at two bytes each, two across: a piece is 6 bytes, the
  // blocks (5 and 7 bytes) never line up with them.
  const std::vector<uint8_t> stream = Counting(2 * 2 * 6 + 4);
  const PlacementLayout layout = TileLayout(3, 2, 2, 6, 2);
  for (uint32_t block : {1u, 5u, 7u, 28u}) {
    std::vector<uint8_t> frame(stream.size(), 0);
    Transfer t(stream, block, frame.data());
    PlacementState state;
    ASSERT_TRUE(t.PlaceAll(layout, state, frame.size())) << block;
    // Mosaic lines of 12 bytes: line 0 = tile 0 line 0, tile 1 line 0; then line 1.
    const std::vector<size_t> order = {0, 1, 2,  3,  4,  5,  12, 13, 14, 15, 16, 17, 6,  7,
                                       8, 9, 10, 11, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27};
    for (size_t i = 0; i < order.size(); ++i)
      EXPECT_EQ(frame[i], stream[order[i]]) << block << " @" << i;
  }
}

TEST(PacketPlacement, RefusedBlocksResetThePlacementAndStoreNothing) {
  const std::vector<uint8_t> stream = Counting(40);
  struct Case {
    const char* what;
    uint32_t block;     // the block made bad
    uint32_t returned;  // its returned length (UINT32_MAX: as sent)
    uint64_t capacity;  // the buffer the receiver may fill
  };
  const Case cases[] = {
      {"short middle block", 1, 9, 40},
      {"long middle block", 1, 11, 40},
      {"short last block", 3, 3, 40},
      {"empty block", 2, 0, 40},
      {"buffer smaller than the frame", 3, UINT32_MAX, 35},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> frame(64, 0xEE);
    Transfer t(stream, 10, frame.data());
    if (c.returned != UINT32_MAX) t.returned[c.block] = c.returned;
    PlacementState state;
    const PlacementLayout plain;
    for (uint32_t i = 0; i < c.block; ++i)
      ASSERT_TRUE(PlaceBlock(t.plan, i, plain, state, c.capacity));
    const std::vector<uint8_t> before = frame;
    EXPECT_FALSE(PlaceBlock(t.plan, c.block, plain, state, c.capacity));
    EXPECT_EQ(state, PlacementState{});
    EXPECT_EQ(t.plan.blocks_done.load(), c.block);
    EXPECT_EQ(frame, before);
  }
}

TEST(PacketPlacement, BlocksBeyondThePlanAreRefused) {
  const std::vector<uint8_t> stream = Counting(20);
  std::vector<uint8_t> frame(20);
  Transfer t(stream, 10, frame.data());
  PlacementState state;
  ASSERT_TRUE(t.PlaceAll(PlacementLayout{}, state, frame.size()));
  EXPECT_EQ(frame, stream);
  EXPECT_FALSE(PlaceBlock(t.plan, 0, PlacementLayout{}, state, frame.size()));
  EXPECT_EQ(t.plan.blocks_done.load(), 2u);
}

// A layout whose pieces land anywhere: every store is still bounded by the buffer.
uint64_t HostileOffset(const PlacementLayout& layout, uint64_t n) {
  return layout.values[0] + n * layout.values[1];
}

TEST(PacketPlacement, HostileOffsetsNeverStorePastTheBuffer) {
  const std::vector<uint8_t> stream = Counting(16);
  struct Case {
    uint64_t first, step;
    bool placed;
  };
  const Case cases[] = {
      {0, 4, true},                // pieces side by side
      {12, 0, true},               // every piece on the last four bytes
      {13, 0, false},              // one byte over
      {UINT64_MAX - 2, 0, false},  // offset + length wraps
      {0, UINT64_MAX / 2, false},  // the second piece wraps around
      {16, 4, false},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> frame(16 + 8, 0xEE);  // 8 guard bytes after the buffer
    Transfer t(stream, 8, frame.data());
    PlacementLayout layout;
    layout.piece_bytes = 4;
    layout.piece_offset = &HostileOffset;
    layout.values[0] = c.first;
    layout.values[1] = c.step;
    PlacementState state;
    EXPECT_EQ(t.PlaceAll(layout, state, 16), c.placed) << c.first << " + n x " << c.step;
    for (size_t i = 16; i < frame.size(); ++i) EXPECT_EQ(frame[i], 0xEE) << i;
  }
}

TEST(PacketPlacement, DegenerateTileGeometryStoresTheStreamAsItComes) {
  const std::vector<uint8_t> stream = Counting(12);
  for (const PlacementLayout& layout : {TileLayout(0, 2, 2, 6, 1), TileLayout(3, 0, 2, 6, 1),
                                        TileLayout(3, 2, 0, 6, 1), TileLayout(3, 2, 2, 6, 0)}) {
    std::vector<uint8_t> frame(12);
    Transfer t(stream, 5, frame.data());
    PlacementState state;
    ASSERT_TRUE(t.PlaceAll(layout, state, frame.size()));
    EXPECT_EQ(frame, stream);
  }
}

}  // namespace
}  // namespace ostrel
