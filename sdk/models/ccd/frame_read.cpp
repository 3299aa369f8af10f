#include "models/ccd/frame_read.h"

#include <algorithm>
#include <cstring>

#include "models/frame/raw_frame.h"

namespace ostrel::models::ccd {

namespace {

constexpr uint32_t kVgaBytes = 640 * 480;
constexpr uint32_t kWideWidth = 2448;
constexpr uint32_t kWideBytes = 2448 * 2040;
constexpr uint32_t kNarrowWidth = 816;
constexpr uint32_t kNarrowLines = 2625;
constexpr uint32_t kNarrowFirstImageLine = 271;
constexpr uint32_t kNarrowImageRows = 680;

uint32_t CcdReadLengthOf(CcdReadLength rule, uint32_t width, uint32_t height, bool deep) {
  const uint32_t depth = deep ? 2 : 1;
  switch (rule) {
    case CcdReadLength::kArea:
      return width * height;
    case CcdReadLength::kAreaByDepth:
      return width * height * depth;
    case CcdReadLength::kVgaByDepth:
      return kVgaBytes * depth;
    case CcdReadLength::kTwoResolution:
      return width == kWideWidth ? kWideBytes : kNarrowWidth * kNarrowLines;
    case CcdReadLength::kCountedByBlocks:
      return 0;
  }
  return 0;
}

InterlaceGeometry CcdGeometryOf(const CcdInterlace& i, uint32_t width, uint32_t height, bool deep,
                                uint32_t block_size) {
  InterlaceGeometry g;
  g.layout = i.layout;
  if (i.layout == CcdBlockLayout::kPlain) return g;
  g.fields = i.fields;
  g.restart_field = i.restart_field;
  g.rows_per_field = i.frame_rows / i.fields;
  g.drops_field_tails = i.drops_field_tails;
  if (i.layout == CcdBlockLayout::kField) {
    const uint32_t s = i.deep_doubles && deep ? 2 : 1;
    g.row_bytes = i.row_bytes * s;
    g.frame_bytes = (i.frame_bytes != 0 ? i.frame_bytes : width * height) * s;
    return g;
  }
  g.row_bytes = width;
  g.skip = i.dropped_lines * width / i.fields + i.skip_bytes;
  g.field_bytes = i.lines * width / i.fields;
  g.blocks_per_field = block_size != 0 ? g.field_bytes / block_size + 1 : 0;
  return g;
}

uint32_t CcdBlockCountOf(const CcdReadRow& row, const InterlaceGeometry& g, uint32_t width,
                         uint32_t height, uint32_t block_size) {
  if (block_size == 0) return 0;
  switch (row.blocks) {
    case CcdBlockCount::kFromLength:
      return 0;
    case CcdBlockCount::kFromArea:
      return width * height / block_size + 1;
    case CcdBlockCount::kFromFrameBytes:
      return g.frame_bytes / block_size + 1;
    case CcdBlockCount::kPerField:
      return g.fields * g.blocks_per_field;
  }
  return 0;
}

// The length block `number` (counted from 1) must have, and how many of its bytes
// are placed.
struct CcdExpectedBlock {
  uint32_t length = 0;
  uint32_t placed = 0;
};

CcdExpectedBlock CcdExpectedBlockOf(const InterlaceGeometry& g, uint32_t number,
                                    uint32_t block_count, uint32_t block_size) {
  if (g.layout == CcdBlockLayout::kField) {
    const uint32_t e = number == block_count ? g.frame_bytes % block_size : block_size;
    return {e, e};
  }
  // Skip layout: each field ends with a short block, field k (from 1) k - 1 bytes longer
  // than the first field's.
  const uint32_t f = g.blocks_per_field;
  if (f != 0 && number % f == 0 && number / f <= g.fields) {
    const uint32_t tail = g.field_bytes % block_size;
    const uint32_t e = tail + number / f - 1;
    return {e, g.drops_field_tails ? tail : e};
  }
  return {block_size, block_size};
}

// Whether `n` bytes at `column` of frame row `line` lie inside [0, capacity), checked
// without overflow.
bool CcdRowSpanFits(uint64_t line, uint64_t row_bytes, uint64_t column, uint64_t n,
                    uint64_t capacity) {
  if (line > capacity / row_bytes) return false;
  const uint64_t base = line * row_bytes;
  return base <= capacity && column <= capacity - base && n <= capacity - base - column;
}

// Walks `length` bytes of a block from the position `s`: the field's head is dropped,
// the rest fills the field's rows, and a completed field passes to the next. Calls
// store(block offset, frame offset, bytes) per stretch; false when a stretch would
// leave the buffer or has no row to go to.
template <typename Store>
bool WalkCcdFieldBytes(const InterlaceGeometry& g, InterlaceState& s, uint32_t length,
                       uint64_t capacity, Store&& store) {
  uint32_t at = 0;
  while (at < length) {
    if (s.skipped < g.skip) {
      const uint32_t n = std::min(g.skip - s.skipped, length - at);
      s.skipped += n;
      at += n;
      continue;
    }
    if (g.row_bytes == 0 || g.rows_per_field == 0 || s.field >= g.fields || s.column >= g.row_bytes)
      return false;
    const uint32_t n = std::min(g.row_bytes - s.column, length - at);
    const uint64_t line = uint64_t(g.fields) * s.row + s.field;
    if (!CcdRowSpanFits(line, g.row_bytes, s.column, n, capacity)) return false;
    store(at, line * g.row_bytes + s.column, n);
    at += n;
    s.column += n;
    if (s.column == g.row_bytes) {
      s.column = 0;
      if (++s.row >= g.rows_per_field) {
        s.row = 0;
        s.field = (s.field + 1) % g.fields;
        s.skipped = 0;
      }
    }
  }
  return true;
}

}  // namespace

CcdReadPlan PlanCcdRead(const CcdReadRow& row, uint32_t width, uint32_t height, bool deep,
                        uint32_t block_size, bool trigger_mode, uint32_t max_exposure_us) {
  CcdReadPlan plan;
  plan.length = CcdReadLengthOf(row.length, width, height, deep);
  plan.geometry = CcdGeometryOf(row.interlace, width, height, deep, block_size);
  plan.block_count = CcdBlockCountOf(row, plan.geometry, width, height, block_size);
  plan.timeout_ms = FrameWaitLimitMs(trigger_mode, max_exposure_us);
  plan.state.field = row.interlace.first_field;
  return plan;
}

bool PlaceCcdBlock(GrabPlan& plan, uint32_t index, const InterlaceGeometry& geometry,
                   InterlaceState& state, uint64_t capacity) {
  const uint32_t done = plan.blocks_done.load(std::memory_order_acquire);
  const uint32_t bs = plan.block_size;
  const uint32_t returned = plan.bytes_read[index];
  if (geometry.layout == CcdBlockLayout::kPlain) {
    // The base copies a block to done x block size: one that would pass the buffer's
    // end is refused before it.
    if (bs == 0 || uint64_t(done) * bs + returned > capacity) return false;
    return OnGrabPacketUsb(plan, index);
  }
  bool fits = false;
  CcdExpectedBlock expected;
  if (bs != 0 && done < plan.block_count && plan.destination != nullptr && geometry.fields != 0) {
    expected = CcdExpectedBlockOf(geometry, done + 1, plan.block_count, bs);
    // A dry walk first: a refused block stores nothing.
    InterlaceState probe = state;
    fits = returned == expected.length && returned <= bs &&
           WalkCcdFieldBytes(geometry, probe, expected.placed, capacity,
                             [](uint32_t, uint64_t, uint32_t) {});
  }
  if (!fits) {
    state = {.field = geometry.restart_field};
    return false;
  }
  const uint8_t* block = plan.buffers[index];
  WalkCcdFieldBytes(geometry, state, expected.placed, capacity,
                    [&](uint32_t from, uint64_t to, uint32_t n) {
                      std::memcpy(plan.destination + to, block + from, n);
                    });
  // Releases the stored bytes to the reader that waits on the count.
  plan.blocks_done.fetch_add(1, std::memory_order_acq_rel);
  return true;
}

void KeepEveryThirdLine816(const CcdReadRow& row, uint32_t width, int32_t read_result,
                           std::span<uint8_t> frame) {
  if (row.length != CcdReadLength::kTwoResolution || read_result != 1 || width != kNarrowWidth ||
      frame.size() < uint64_t(kNarrowLines) * kNarrowWidth) {
    return;
  }
  // Row i's source line 271 + 3i lies after row i, so rising i never overwrites a line
  // before it is read.
  for (uint32_t i = 0; i < kNarrowImageRows; ++i) {
    std::memcpy(frame.data() + size_t(i) * kNarrowWidth,
                frame.data() + size_t(kNarrowFirstImageLine + 3 * i) * kNarrowWidth, kNarrowWidth);
  }
}

uint64_t CcdKeptBytes(const CcdReadRow& row, uint32_t width, uint64_t length) {
  if (row.length != CcdReadLength::kTwoResolution || width != kNarrowWidth) return length;
  return std::min<uint64_t>(length, uint64_t(kNarrowImageRows) * kNarrowWidth);
}

}  // namespace ostrel::models::ccd
