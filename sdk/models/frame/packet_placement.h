// Placement of USB blocks into the frame buffer while the transfer runs, for the
// receivers (the OnGrabPacket slot) of models whose camera sends a frame in another
// order than it is stored: halves of lines from both ends, sensor tiles one after
// another. The stream is cut into pieces of a fixed length (a line, a half-line);
// the layout tells where each piece goes.
//
// Threads: the receiver runs on the thread that completes USB blocks; the reader
// waits on the plan's block count, so the count is the only shared value and is
// advanced atomically. The placement state belongs to the one frame being read.
#pragma once

#include <array>
#include <cstdint>

#include "base/usb/usb_frame_read.h"

namespace ostrel {

struct PlacementLayout {
  uint32_t piece_bytes = 0;  // bytes of one piece; 0 stores the stream as it comes
  // Destination byte offset of piece `n` (0-based, counting on past the frame for the
  // trailer); null: the pieces follow one another.
  uint64_t (*piece_offset)(const PlacementLayout& layout, uint64_t n) = nullptr;
  std::array<uint64_t, 6> values{};  // the layout's own numbers, read by piece_offset
};

// The position in the frame: cleared before each frame and by a refused block.
struct PlacementState {
  uint64_t piece = 0;  // pieces completed
  uint64_t fill = 0;   // bytes of the current piece already stored
  void Reset() { *this = PlacementState{}; }
  friend bool operator==(const PlacementState&, const PlacementState&) = default;
};

// Places block `index` of `plan` (its bytes in plan.buffers[index], its length in
// plan.bytes_read[index]) into plan.destination, which holds `capacity` bytes.
// The expected length is plan.last_bytes for the frame's last block (blocks done + 1
// = block count), else plan.block_size. A block of another length, one beyond the
// plan, or one whose bytes would land outside the buffer is refused: false, the state
// reset, the block not counted, and nothing stored outside the buffer. Otherwise the
// block is counted with an atomic increment and the answer is true.
bool PlaceBlock(GrabPlan& plan, uint32_t index, const PlacementLayout& layout,
                PlacementState& state, uint64_t capacity);

// Sensor tiles read one after another, each line by line, into one mosaic: tiles of
// `tile_width` x `tile_height` pixels, `tiles_across` to a row of tiles, `pitch`
// pixels to a mosaic line, `bytes_per_pixel` bytes to a pixel. The bytes after the
// last tile follow the mosaic.
PlacementLayout TileLayout(uint32_t tile_width, uint32_t tile_height, uint32_t tiles_across,
                           uint32_t pitch, uint32_t bytes_per_pixel);

}  // namespace ostrel
