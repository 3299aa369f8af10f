/*
 * Replaces the defective pixels and line segments listed in a defect table with values taken from
 * their neighbours, in place, for raw, YUV and 24-bit RGB frames. The PL_ entry points accept only
 * a pipeline of their own sample width; ProcessFrame then checks the switches, picks the table
 * slot for the resolution and repairs by pixel format. A small view type addresses one sample lane
 * of a frame, so raw and RGB data share the same repair code. Entries are handled in table order,
 * and a later entry reads what earlier ones have written.
 */
#include "pipeline/defect_repair.h"

#include "base/log/global_options.h"
#include "pipeline/defect_table.h"

namespace ostrel {

namespace {

// A frame of `step` samples per pixel, of which sample `lane` is repaired.
template <typename S>
struct Plane {
  S* data;
  int32_t w, h;
  int32_t step;
  int32_t lane;
  bool In(int32_t x, int32_t y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  // Rows are taken as tightly packed, and nothing is checked here, so callers test In first. For
  // an RGB frame 10 wide, lane 1 of pixel (2, 1) is sample (10 + 2) x 3 + 1 = 37.
  S& At(int32_t x, int32_t y) const { return data[(size_t(y) * size_t(w) + size_t(x)) * size_t(step) + size_t(lane)]; }
};

template <typename S>
void RepairPixel(const Plane<S>& f, const DefectEntry& e, int32_t d) {
  const int32_t x = e.x;
  const int32_t y = e.y;
  if (!f.In(x, y)) return;
  // For these kinds the number is also the count of neighbours, whose offsets come from the entry
  // and not from `d`. Kind 3 with 10, 11 and 13 gives 34 / 3 = 11.
  if (e.kind >= 1 && e.kind <= 4) {
    uint32_t sum = 0;
    for (int k = 0; k < e.kind; ++k) {
      // One neighbour outside the frame drops the entry; the pixel is written only after the loop,
      // so it keeps its old value.
      if (!f.In(x + e.dx[k], y + e.dy[k])) return;
      sum += f.At(x + e.dx[k], y + e.dy[k]);
    }
    f.At(x, y) = S(e.kind == 1 ? sum : sum / e.kind);
    return;
  }
  if (e.kind == 5) {
    if (!f.In(x - d, y) || !f.In(x + d, y) || !f.In(x, y - d) || !f.In(x, y + d)) return;
    f.At(x, y) = S((uint32_t(f.At(x, y - d)) + f.At(x, y + d) + f.At(x - d, y) + f.At(x + d, y)) >> 2);
  }
}

// A segment: every sample from the line's neighbours at distance d across it.
template <typename S>
void RepairLine(const Plane<S>& f, const DefectEntry& e, int32_t d) {
  const bool row = e.kind == 6;
  const int32_t line = DefectSegmentLine(e);
  const int32_t across = row ? f.h : f.w;
  const int32_t along = row ? f.w : f.h;
  const bool before = line - d >= 0;
  const bool after = line + d < across;
  if (line < 0 || line >= across || (!before && !after)) return;
  // Here e.x and e.y are the first and last positions along the line, both included and clipped to
  // the frame: -2 to 3 repairs 0 to 3.
  for (int32_t i = std::max<int32_t>(e.x, 0); i <= e.y && i < along; ++i) {
    auto at = [&](int32_t l) -> S& { return row ? f.At(i, l) : f.At(l, i); };
    if (before && after) at(line) = S((uint32_t(at(line - d)) + at(line + d)) >> 1);
    else at(line) = before ? at(line - d) : at(line + d);
  }
}

template <typename S>
void Repair(const DefectTable& t, const Plane<S>& f, int32_t d, bool lines) {
  if (t.Entries == nullptr || f.data == nullptr || f.w <= 0 || f.h <= 0) return;
  for (int32_t i = 0; i < t.Count && i < t.Capacity; ++i) {
    const DefectEntry& e = t.Entries[i];
    if (e.kind == 6 || e.kind == 7) {
      if (lines) RepairLine(f, e, d);
    } else {
      RepairPixel(f, e, d);
    }
  }
}

enum class FrameKind { kRaw, kYuv, kRgb, kOther };

FrameKind KindOf(uint8_t pixel_format) {
  switch (pixel_format) {
    case 5: case 6: case 7: case 11: return FrameKind::kYuv;
    case 8: return FrameKind::kRgb;
    // Any other number up to 18 counts as raw; from 19 on, frames are left unrepaired.
    default: return pixel_format <= 18 ? FrameKind::kRaw : FrameKind::kOther;
  }
}

template <typename S>
void ProcessFrame(Pipeline& p, const CameraDefectList* source, int32_t width, int32_t height, void* frame,
                  const int32_t* rect) {
  if (!g_options.enable_defect || (PL_SettingsSnapshot(p).Flags & kPlFlagDefect) == 0) return;
  if (source == nullptr || frame == nullptr) return;
  // A list of an unknown resolution has no table: the frame goes on unrepaired.
  if (source->ResIndex >= 32) return;
  DefectTable& slot = source->Still != 0 ? p.DefectStill[source->ResIndex] : p.DefectVideo[source->ResIndex];
  // With a rectangle (left, top, right, bottom) the buffer holds just that region: {100, 50, 740,
  // 530} means 640 x 480. The full size still goes to the table calculation.
  const int32_t w = rect != nullptr ? rect[2] - rect[0] : width;
  const int32_t h = rect != nullptr ? rect[3] - rect[1] : height;
  const FrameKind kind = KindOf(p.PixelFormat);
  if (kind == FrameKind::kOther) return;
  const bool bayer = kind == FrameKind::kRaw && !PlIsMono(p);
  const DefectTable* t =
      bayer ? CalDefect(slot, *source, width, height, rect) : CalDefectPlain(slot, *source, width, height, rect);
  if (t == nullptr) return;
  switch (kind) {
    case FrameKind::kRaw:
      Repair(*t, Plane<S>{static_cast<S*>(frame), w, h, 1, 0}, bayer ? 2 : 1, true);
      break;
    case FrameKind::kYuv:
      RepairDefectsYuv(*t, w, h, static_cast<uint8_t*>(frame));
      break;
    case FrameKind::kRgb:
      RepairDefectsRgb24(*t, w, h, static_cast<uint8_t*>(frame));
      break;
    case FrameKind::kOther:
      break;
  }
}

}  // namespace

// The Bayer mosaic repeats every two pixels, so distance 2 reaches samples of the same colour;
// mono frames can use distance 1.
void RepairDefectsBayer(const DefectTable& t, int32_t w, int32_t h, uint8_t* raw) {
  Repair(t, Plane<uint8_t>{raw, w, h, 1, 0}, 2, true);
}
void RepairDefectsMono(const DefectTable& t, int32_t w, int32_t h, uint8_t* raw) {
  Repair(t, Plane<uint8_t>{raw, w, h, 1, 0}, 1, true);
}
void RepairDefectsBayer16(const DefectTable& t, int32_t w, int32_t h, uint16_t* raw) {
  Repair(t, Plane<uint16_t>{raw, w, h, 1, 0}, 2, true);
}
void RepairDefectsMono16(const DefectTable& t, int32_t w, int32_t h, uint16_t* raw) {
  Repair(t, Plane<uint16_t>{raw, w, h, 1, 0}, 1, true);
}

void RepairDefectsYuv(const DefectTable& t, int32_t w, int32_t h, uint8_t* frame) {
  if (t.Entries == nullptr || frame == nullptr || w <= 0 || h <= 0) return;
  const Plane<uint8_t> f{frame, w, h, 2, 0};
  for (int32_t i = 0; i < t.Count && i < t.Capacity; ++i) {
    const DefectEntry& e = t.Entries[i];
    const int32_t x = e.x;
    const int32_t y = e.y;
    // All four neighbours must exist even for odd columns, which use just two of them, so pixels
    // on the frame's edge stay as they are.
    if (e.kind != 5 || !f.In(x - 1, y) || !f.In(x + 1, y) || !f.In(x, y - 1) || !f.In(x, y + 1)) continue;
    // Odd pixels share their chroma byte with the left neighbour: only the column
    // above and below is of the same kind.
    if ((x & 1) != 0) {
      f.At(x, y) = uint8_t((uint32_t(f.At(x, y - 1)) + f.At(x, y + 1)) >> 1);
    } else {
      f.At(x, y) = uint8_t((uint32_t(f.At(x, y - 1)) + f.At(x, y + 1) + f.At(x - 1, y) + f.At(x + 1, y)) >> 2);
    }
  }
}

void RepairDefectsRgb24(const DefectTable& t, int32_t w, int32_t h, uint8_t* frame) {
  // Lines are left alone: a colour frame has no same-colour line neighbours to take.
  for (int32_t lane = 0; lane < 3; ++lane) Repair(t, Plane<uint8_t>{frame, w, h, 3, lane}, 1, false);
}

void PL_ProcessFrame(Pipeline* p, const CameraDefectList* source, int32_t width, int32_t height, uint8_t* raw,
                     const int32_t* rect) {
  // A pipeline of the other sample width is ignored, since its buffer would be indexed with the
  // wrong sample size.
  if (p == nullptr || p->Form16) return;
  ProcessFrame<uint8_t>(*p, source, width, height, raw, rect);
}

void PL_ProcessFrame16(Pipeline* p, const CameraDefectList* source, int32_t width, int32_t height, void* raw16,
                       const int32_t* rect) {
  if (p == nullptr || !p->Form16) return;
  ProcessFrame<uint16_t>(*p, source, width, height, raw16, rect);
}

}  // namespace ostrel
