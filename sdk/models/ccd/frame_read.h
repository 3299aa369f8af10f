// The raw frame read of the CCcd drivers: what one read asks the USB frame reader for
// (length, block count, time-out) and, for the interlaced cameras, where each block's
// bytes go. Those sensors read out field after field, so a frame's rows arrive as every
// second (or third) row, some fields led by lines that carry no image; each block is
// checked for the length expected at its place and moved straight into its final rows.
//
// Threads: PlanCcdRead and KeepEveryThirdLine816 run on the frame-reading thread around
// one read; PlaceCcdBlock runs inside that read on the same thread. The plan's block
// counter is the only value the reader shares and is advanced atomically; the state
// belongs to the one frame being read.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "base/usb/usb_frame_read.h"

namespace ostrel::models::ccd {

// How many bytes one read asks for.
enum class CcdReadLength : uint8_t {
  kArea,             // width x height
  kAreaByDepth,      // width x height, doubled for samples deeper than 8 bits
  kVgaByDepth,       // 640 x 480, doubled for samples deeper than 8 bits
  kTwoResolution,    // 2448 x 2040 at width 2448, else the 816-wide mode's 2625 lines
  kCountedByBlocks,  // 0: the block check ends the frame at its block count
};

// How many blocks one read asks for (products and quotients in 32 bits, truncating).
enum class CcdBlockCount : uint8_t {
  kFromLength,      // 0: the reader takes length / block size + 1
  kFromArea,        // width x height / block size + 1
  kFromFrameBytes,  // the layout's bytes per frame / block size + 1
  kPerField,        // fields x (bytes of one field / block size + 1)
};

enum class CcdBlockLayout : uint8_t {
  kPlain,  // blocks one after another, as the USB base places them
  kField,  // whole rows, field after field, interleaved into the frame
  kSkip,   // as kField, each field led by bytes that are dropped, its last block per field
};

// A row's interlace constants. Field 0 fills frame rows 0, n, 2n, ... of n fields,
// field 1 rows 1, n + 1, ...; the fields follow one another in the order 0, 1 (, 2),
// starting at `first_field`.
struct CcdInterlace {
  CcdBlockLayout layout = CcdBlockLayout::kPlain;
  uint8_t fields = 0;
  uint8_t first_field = 0;    // the field a read starts with
  uint8_t restart_field = 0;  // the field a refused block restarts the frame with
  uint32_t frame_bytes = 0;   // field layout: bytes per frame; 0: width x height of the request
  uint32_t row_bytes = 0;     // field layout: bytes per row; the skip layout's is the width
  uint32_t frame_rows = 0;    // rows of the frame, fields x rows of one field
  uint32_t lines = 0;         // skip layout: lines sent per frame, the dropped ones included
  // Skip layout: bytes dropped at the head of every field, dropped_lines x width / fields
  // plus skip_bytes.
  uint32_t dropped_lines = 0;
  uint32_t skip_bytes = 0;
  bool deep_doubles = false;  // bytes per frame and per row double for samples deeper than 8 bits
  // Skip layout: every field after the first ends with one byte more than the one before;
  // false passes those bytes on (they fall after the field's last row and are dropped
  // with the next field's head), true leaves them in the block.
  bool drops_field_tails = false;
};

struct CcdReadRow {
  CcdReadLength length = CcdReadLength::kArea;
  CcdBlockCount blocks = CcdBlockCount::kFromLength;
  CcdInterlace interlace{};
};

namespace read_rows {

inline constexpr CcdReadRow kArea{};
inline constexpr CcdReadRow kAreaByDepth{.length = CcdReadLength::kAreaByDepth};
inline constexpr CcdReadRow kVgaByDepth{.length = CcdReadLength::kVgaByDepth};
inline constexpr CcdReadRow kTwoResolution{.length = CcdReadLength::kTwoResolution};

// Whole rows in `fields` fields; `frame_bytes` 0 takes the requested width x height.
constexpr CcdReadRow FieldRows(CcdBlockCount blocks, uint8_t fields, uint8_t first, uint8_t restart,
                               uint32_t frame_bytes, uint32_t row_bytes, uint32_t frame_rows,
                               bool deep_doubles = false) {
  return {.length = CcdReadLength::kCountedByBlocks,
          .blocks = blocks,
          .interlace = {.layout = CcdBlockLayout::kField,
                        .fields = fields,
                        .first_field = first,
                        .restart_field = restart,
                        .frame_bytes = frame_bytes,
                        .row_bytes = row_bytes,
                        .frame_rows = frame_rows,
                        .deep_doubles = deep_doubles}};
}

// 748-byte rows in two fields, the odd rows first: 432344 or 430848 bytes a frame.
inline constexpr CcdReadRow k578ByArea =
    FieldRows(CcdBlockCount::kFromArea, 2, 1, 1, 748 * 578, 748, 578);
inline constexpr CcdReadRow k578 =
    FieldRows(CcdBlockCount::kFromFrameBytes, 2, 1, 1, 748 * 578, 748, 578);
inline constexpr CcdReadRow k576 =
    FieldRows(CcdBlockCount::kFromFrameBytes, 2, 1, 1, 748 * 576, 748, 576);
inline constexpr CcdReadRow k576ByDepth =
    FieldRows(CcdBlockCount::kFromFrameBytes, 2, 1, 1, 748 * 576, 748, 576, true);

// Field layouts of the requested size; a refused block of the two-field 2048 and the
// three-field camera restarts on field 0, not on the field a read starts with.
inline constexpr CcdReadRow kField2048 =
    FieldRows(CcdBlockCount::kFromArea, 2, 1, 0, 0, 2048, 1536);
inline constexpr CcdReadRow kField2560 =
    FieldRows(CcdBlockCount::kFromArea, 2, 1, 1, 0, 2560, 1920);
inline constexpr CcdReadRow kField2592 =
    FieldRows(CcdBlockCount::kFromArea, 3, 2, 0, 0, 2592, 1944);

constexpr CcdReadRow SkipRows(uint8_t fields, uint8_t first, uint32_t frame_rows, uint32_t lines,
                              uint32_t dropped_lines, uint32_t skip_bytes, bool drops_field_tails) {
  return {.length = CcdReadLength::kCountedByBlocks,
          .blocks = CcdBlockCount::kPerField,
          .interlace = {.layout = CcdBlockLayout::kSkip,
                        .fields = fields,
                        .first_field = first,
                        .restart_field = first,
                        .frame_rows = frame_rows,
                        .lines = lines,
                        .dropped_lines = dropped_lines,
                        .skip_bytes = skip_bytes,
                        .drops_field_tails = drops_field_tails}};
}
inline constexpr CcdReadRow kSkip1536 = SkipRows(2, 0, 1536, 1618, 82, 0, false);
inline constexpr CcdReadRow kSkip2560 = SkipRows(2, 0, 2560, 2612, 0, 66560, false);
inline constexpr CcdReadRow kSkip1944 = SkipRows(3, 1, 1944, 2010, 0, 57024, true);

}  // namespace read_rows

// The read of CcdA01 ... CcdA42, index = row number - 1.
inline constexpr auto kCcdReadRows = [] {
  using namespace read_rows;
  return std::to_array<CcdReadRow>({
      kArea,           // CcdA01
      kArea,           // CcdA02
      kVgaByDepth,     // CcdA03
      kVgaByDepth,     // CcdA04
      k578ByArea,      // CcdA05
      k578,            // CcdA06
      k576,            // CcdA07
      k576,            // CcdA08
      k576ByDepth,     // CcdA09
      kAreaByDepth,    // CcdA10
      kArea,           // CcdA11
      k578ByArea,      // CcdA12
      k578,            // CcdA13
      k578,            // CcdA14
      k576,            // CcdA15
      kArea,           // CcdA16
      kArea,           // CcdA17
      kArea,           // CcdA18
      kArea,           // CcdA19
      kArea,           // CcdA20
      kArea,           // CcdA21
      kArea,           // CcdA22
      kArea,           // CcdA23
      kTwoResolution,  // CcdA24
      kArea,           // CcdA25
      kArea,           // CcdA26
      kArea,           // CcdA27
      kArea,           // CcdA28
      kArea,           // CcdA29
      kArea,           // CcdA30
      kArea,           // CcdA31
      kArea,           // CcdA32
      kArea,           // CcdA33
      kSkip1536,       // CcdA34
      kField2048,      // CcdA35
      kSkip2560,       // CcdA36
      kField2560,      // CcdA37
      kSkip1944,       // CcdA38
      kField2592,      // CcdA39
      kTwoResolution,  // CcdA40
      kTwoResolution,  // CcdA41
      kTwoResolution,  // CcdA42
  });
}();
static_assert(kCcdReadRows.size() == 42);

constexpr bool CcdInterlaceIsSound(const CcdInterlace& i) {
  if (i.layout == CcdBlockLayout::kPlain) return true;
  return i.fields != 0 && i.first_field < i.fields && i.restart_field < i.fields &&
         i.frame_rows % i.fields == 0 && (i.layout == CcdBlockLayout::kSkip || i.row_bytes != 0) &&
         (i.frame_bytes == 0 || i.frame_bytes == i.frame_rows * i.row_bytes);
}
static_assert([] {
  for (const CcdReadRow& r : kCcdReadRows) {
    if (!CcdInterlaceIsSound(r.interlace)) return false;
  }
  return true;
}());

// The numbers of one read's interlaced layout, fixed for the read.
struct InterlaceGeometry {
  CcdBlockLayout layout = CcdBlockLayout::kPlain;
  uint32_t fields = 0;
  uint32_t restart_field = 0;
  uint32_t row_bytes = 0;
  uint32_t rows_per_field = 0;
  uint32_t frame_bytes = 0;       // field layout: its last block holds frame_bytes mod block size
  uint32_t skip = 0;              // bytes dropped at the head of every field
  uint32_t field_bytes = 0;       // skip layout: bytes of one field, the dropped ones included
  uint32_t blocks_per_field = 0;  // skip layout
  bool drops_field_tails = false;
  friend bool operator==(const InterlaceGeometry&, const InterlaceGeometry&) = default;
};

// The position in the frame: set by the plan, advanced block by block, reset by a
// refused block to (restart field, row 0).
struct InterlaceState {
  uint32_t field = 0;
  uint32_t row = 0;      // the next row of the field (frame row fields x row + field)
  uint32_t column = 0;   // bytes of that row already stored
  uint32_t skipped = 0;  // bytes of the field's head dropped so far
  friend bool operator==(const InterlaceState&, const InterlaceState&) = default;
};

struct CcdReadPlan {
  uint32_t length = 0;       // bytes the reader is asked for
  uint32_t block_count = 0;  // 0: the reader derives it from the length
  uint32_t timeout_ms = 0;
  InterlaceGeometry geometry;
  InterlaceState state;
};

// The read of one frame of `width` x `height` at the given depth (`deep`: samples
// deeper than 8 bits) with the driver's USB block size: no time limit in trigger mode,
// else the current resolution's longest exposure (us) / 1000 + 3000 ms. A block size of
// 0 (no open device) counts no blocks.
CcdReadPlan PlanCcdRead(const CcdReadRow& row, uint32_t width, uint32_t height, bool deep,
                        uint32_t block_size, bool trigger_mode, uint32_t max_exposure_us);

// The block check of the interlaced rows: block `index` of `plan` (its bytes in
// plan.buffers[index], its length in plan.bytes_read[index]) is expected at the length
// of its place in the frame (a frame or field's last block is shorter and may be empty);
// its bytes go to their rows of plan.destination, which holds `capacity` bytes. A block
// of another length, longer than the block size, beyond the plan's count or with bytes
// that would land outside the buffer is refused: false, nothing stored, the counter
// unchanged and the state reset. Otherwise the counter is incremented atomically and
// the answer is true. Plain rows keep the USB base's check, bounded the same way.
// `capacity` is the frame buffer's size, not width x height: CcdA36's fields fill 2560
// rows of its 2560-byte width.
bool PlaceCcdBlock(GrabPlan& plan, uint32_t index, const InterlaceGeometry& geometry,
                   InterlaceState& state, uint64_t capacity);

// The 816-wide mode of the two-resolution cameras arrives as 2625 lines of 816 bytes
// of which every third from line 271 is image: after a complete read (`read_result`
// 1) of that mode rows 0 to 679 of `frame` hold lines 271, 274, ..., 2308. Any other
// row, width or result, or a buffer short of the 2625 lines, leaves `frame` as read.
void KeepEveryThirdLine816(const CcdReadRow& row, uint32_t width, int32_t read_result,
                           std::span<uint8_t> frame);

// The bytes a frame of `length` read bytes keeps at its start: the 680 image rows of the
// 816-wide mode, else all of them.
uint64_t CcdKeptBytes(const CcdReadRow& row, uint32_t width, uint64_t length);

}  // namespace ostrel::models::ccd
