/*
 * Converts a camera's defect list into a table in the coordinates of the delivered frame. Both
 * public builders run Build with their own neighbour distance; it hands back the stored table
 * while the rectangle is unchanged and the list fits, and otherwise sends each list entry through
 * Place. The table lives with the caller between frames, and its Entries come from malloc, so they
 * are released with free. One table must stay with one list and one distance, because neither is
 * part of the key.
 */
#include "pipeline/defect_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/log/trace_log.h"

namespace ostrel {

namespace {

struct Offset {
  int8_t dx, dy;
};

// Neighbours of a single pixel by where it lies, for distance d: the first matching
// row wins (corners, then edges, interior last is handled before the edges by the
// caller's order).
struct PlaceRule {
  // Number of offsets filled in n, or 5 for an interior pixel, which stores none.
  int8_t kind;
  Offset n[3];
};

bool Inside(int32_t x, int32_t y, int32_t w, int32_t h) { return x >= 0 && y >= 0 && x < w && y < h; }

// Kind 0: the neighbours inside the frame by position.
PlaceRule ChooseNeighbours(int32_t x, int32_t y, int32_t w, int32_t h, int8_t d) {
  const int8_t m = int8_t(-d);
  // With d = 2 in a 100 x 100 frame, (0, 99) takes the second corner rule: offsets (0, -2) and (2,
  // 0), so samples (0, 97) and (2, 99). In a frame narrower or lower than 2 * d an offset can
  // still point outside; the repair skips such an entry.
  if (x < d) {
    if (y < d) return {2, {{d, 0}, {0, d}}};
    if (y >= h - d) return {2, {{0, m}, {d, 0}}};
  }
  if (y < d && x >= w - d) return {2, {{m, 0}, {0, d}}};
  if (x >= d && x < w - d && y >= d && y < h - d) return {5, {}};
  if (x >= d && x < w - d) {
    if (y < d) return {3, {{m, 0}, {d, 0}, {0, d}}};
    if (y >= h - d) return {3, {{m, 0}, {d, 0}, {0, m}}};
  }
  if (y >= d && y < h - d) {
    if (x < d) return {3, {{0, m}, {d, 0}, {0, d}}};
    if (x >= w - d) return {3, {{0, m}, {m, 0}, {0, d}}};
  }
  return {2, {{m, 0}, {0, m}}};  // far corner
}

// Builds one table entry from a list entry; answers its kind (0: dropped).
uint8_t Place(const DefectEntry& in, DefectEntry& out, int32_t left, int32_t top, int32_t w, int32_t h, int8_t d) {
  // The slot may hold an entry from an earlier build, so offsets that are not set below must read
  // as zero.
  std::memset(&out, 0, sizeof out);
  const int32_t x = int16_t(in.x - left);
  const int32_t y = int16_t(in.y - top);
  switch (in.kind) {
    case 0: {
      if (!Inside(x, y, w, h)) return 0;
      const PlaceRule r = ChooseNeighbours(x, y, w, h, d);
      out.x = int16_t(x);
      out.y = int16_t(y);
      for (int k = 0; k < r.kind && r.kind < 5; ++k) {
        out.dx[k] = r.n[k].dx;
        out.dy[k] = r.n[k].dy;
      }
      out.kind = uint8_t(r.kind);
      return out.kind;
    }
    case 1:
    case 2:
    case 3:
    case 4: {
      if (!Inside(x, y, w, h)) return 0;
      out.x = int16_t(x);
      out.y = int16_t(y);
      int kept = 0;
      // Kind is the number of given neighbours. Those inside are packed to the front so that kind
      // counts them again: a pixel at x = 2 with dx 2 and -3 keeps only the first and becomes kind
      // 1. With none left the result is 0 and the entry is dropped.
      for (int k = 0; k < in.kind; ++k) {
        if (!Inside(x + in.dx[k], y + in.dy[k], w, h)) continue;
        out.dx[kept] = in.dx[k];
        out.dy[kept] = in.dy[k];
        ++kept;
      }
      out.kind = uint8_t(kept);
      return out.kind;
    }
    case 6:
    case 7: {
      // Segment along columns (6) or rows (7); the line is the row (6) or column (7).
      const bool row = in.kind == 6;
      const int32_t along = row ? w : h;
      const int32_t across = row ? h : w;
      const int32_t line = DefectSegmentLine(in) - (row ? top : left);
      const int32_t shift = row ? left : top;
      // For segments x and y are the first and last position along the line. In a region from
      // column 100 to 740, columns -5 to 5000 shift to -105 and 4900 and are cut to 0 and 639.
      const int32_t start = std::clamp(int32_t(in.x) - shift, 0, along - 1);
      const int32_t end = std::clamp(int32_t(in.y) - shift, 0, along - 1);
      // A segment wholly beside the frame has both ends cut to the same edge, so this test drops
      // it, along with reversed and one-sample segments.
      if (start >= end || line < 0 || line >= across) return 0;
      out.x = int16_t(start);
      out.y = int16_t(end);
      SetDefectSegmentLine(out, int16_t(line));
      out.kind = in.kind;
      return out.kind;
    }
    default:
      return 0;
  }
}

DefectTable* Build(DefectTable& table, const CameraDefectList& list, int32_t width, int32_t height,
                   const int32_t* region, int8_t d) {
  int32_t key[4] = {0, 0, width, height};
  if (region != nullptr) std::copy(region, region + 4, key);
  const int32_t w = region != nullptr ? region[2] - region[0] : width;
  const int32_t h = region != nullptr ? region[3] - region[1] : height;
  const int32_t count = list.Entries != nullptr ? std::max(list.Count, 0) : 0;
  if (table.Entries != nullptr && std::equal(key, key + 4, table.Key) && count <= table.Capacity) return &table;
  std::copy(key, key + 4, table.Key);
  OSTREL_TRACE("%s: cnt = %d, res = %hu, idx = %hu, raw = %d, roi = [%d, %d, %d, %d]", "CalDefect", list.Count,
               list.Res, list.ResIndex, list.Still ? 1 : 0, key[0], key[1], key[2], key[3]);
  // The array grows when a longer list arrives for the same resolution.
  if (table.Entries == nullptr || count > table.Capacity) {
    // At least one entry is allocated, so Entries is not null even for an empty list and the reuse
    // test above can succeed. The old array is freed only once the new one exists.
    void* grown = std::malloc(sizeof(DefectEntry) * size_t(std::max(count, 1)));
    if (grown == nullptr) return nullptr;
    std::free(table.Entries);
    table.Entries = static_cast<DefectEntry*>(grown);
    table.Capacity = std::max(count, 1);
  }
  table.Count = 0;
  // Must come before the loop: std::clamp in Place needs a frame side of at least 1. The caller
  // gets a valid table with no entries.
  if (w <= 0 || h <= 0) return &table;
  for (int32_t i = 0; i < count; ++i) {
    // Place writes to the slot after the last kept entry, and a dropped entry is overwritten by
    // the next one. Count never passes i, so the slot is within Capacity.
    if (Place(list.Entries[i], table.Entries[table.Count], key[0] * (region != nullptr), key[1] * (region != nullptr),
              w, h, d) > 0) {
      ++table.Count;
    }
  }
  OSTREL_TRACE("%s: ok, %d", "CalDefect", table.Count);
  return &table;
}

}  // namespace

int16_t DefectSegmentLine(const DefectEntry& e) {
  int16_t v;
  // The line number occupies the bytes of dx[0] and dx[1] in native byte order, so for kinds 6 and
  // 7 these are not offsets.
  std::memcpy(&v, e.dx, sizeof v);
  return v;
}

void SetDefectSegmentLine(DefectEntry& e, int16_t line) { std::memcpy(e.dx, &line, sizeof line); }

DefectTable* CalDefect(DefectTable& table, const CameraDefectList& list, int32_t width, int32_t height,
                       const int32_t* region) {
  return Build(table, list, width, height, region, 2);
}

DefectTable* CalDefectPlain(DefectTable& table, const CameraDefectList& list, int32_t width, int32_t height,
                            const int32_t* region) {
  return Build(table, list, width, height, region, 1);
}

}  // namespace ostrel
