#include "models/frame/packet_placement.h"

#include <algorithm>
#include <cstring>

#include "base/log/trace_log.h"

namespace ostrel {

namespace {

// Walks the pieces that `length` bytes from the position `at` fall into, calling
// visit(stream offset, destination offset, bytes) for each, and answers the position
// after them; false when a piece would leave [0, capacity).
template <typename Visit>
bool WalkPieces(const PlacementLayout& layout, PlacementState& at, uint64_t length,
                uint64_t capacity, Visit&& visit) {
  uint64_t taken = 0;
  while (taken < length) {
    const uint64_t base = layout.piece_offset != nullptr
                              ? layout.piece_offset(layout, at.piece)
                              : (layout.piece_bytes == 0 ? 0 : at.piece * layout.piece_bytes);
    const uint64_t room =
        layout.piece_bytes == 0 ? length - taken : uint64_t(layout.piece_bytes) - at.fill;
    const uint64_t n = std::min(room, length - taken);
    // Checked without overflow: a hostile layout may answer any offset.
    if (base > capacity || at.fill > capacity - base || n > capacity - base - at.fill) return false;
    visit(taken, base + at.fill, n);
    taken += n;
    at.fill += n;
    if (layout.piece_bytes != 0 && at.fill == layout.piece_bytes) {
      ++at.piece;
      at.fill = 0;
    }
  }
  return true;
}

}  // namespace

bool PlaceBlock(GrabPlan& plan, uint32_t index, const PlacementLayout& layout,
                PlacementState& state, uint64_t capacity) {
  const uint32_t d = plan.blocks_done.load(std::memory_order_acquire) + 1;
  const uint32_t returned = plan.bytes_read[index];
  const uint32_t expected = d == plan.block_count ? plan.last_bytes : plan.block_size;
  // A dry walk first: a refused block stores nothing.
  PlacementState probe = state;
  const bool fits = plan.destination != nullptr && WalkPieces(layout, probe, returned, capacity,
                                                              [](uint64_t, uint64_t, uint64_t) {});
  if (d > plan.block_count || returned != expected || !fits) {
    OSTREL_TRACE_VERBOSE("%s: bad, read = %u, length = %u, return = %u", "OnGrabPacket", d,
                         expected, returned);
    state.Reset();
    return false;
  }
  OSTREL_TRACE_VERBOSE("%s: ok, read = %u, length = %u, return = %u", "OnGrabPacket", d, expected,
                       returned);
  const uint8_t* block = plan.buffers[index];
  WalkPieces(layout, state, returned, capacity, [&](uint64_t from, uint64_t to, uint64_t n) {
    std::memcpy(plan.destination + to, block + from, n);
  });
  // Releases the stored bytes to the reader that waits on the count.
  plan.blocks_done.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

namespace {

enum TileValue { kWidth, kHeight, kAcross, kPitch, kBytes };

uint64_t TileOffset(const PlacementLayout& layout, uint64_t n) {
  const auto& v = layout.values;
  const uint64_t line = n % v[kHeight];
  const uint64_t tile = n / v[kHeight];
  const uint64_t column = tile % v[kAcross];
  const uint64_t row = tile / v[kAcross];
  return v[kBytes] * ((row * v[kHeight] + line) * v[kPitch] + v[kWidth] * column);
}

}  // namespace

PlacementLayout TileLayout(uint32_t tile_width, uint32_t tile_height, uint32_t tiles_across,
                           uint32_t pitch, uint32_t bytes_per_pixel) {
  PlacementLayout l;
  // A degenerate geometry stores the stream as it comes rather than divide by 0.
  if (tile_width == 0 || tile_height == 0 || tiles_across == 0 || bytes_per_pixel == 0) return l;
  l.piece_bytes = uint32_t(std::min<uint64_t>(uint64_t(tile_width) * bytes_per_pixel, 0xFFFFFFFFu));
  l.piece_offset = &TileOffset;
  l.values = {tile_width, tile_height, tiles_across, pitch, bytes_per_pixel, 0};
  return l;
}

}  // namespace ostrel
