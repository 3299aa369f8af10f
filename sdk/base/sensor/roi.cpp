#include "base/sensor/roi.h"

#include <limits>

namespace ostrel {

RoiRect AlignRoi(const RoiRect& rect, uint64_t model_flags) {
  if ((model_flags & kModelFlagEvenRoi) == 0) return {};
  // Bit tests, not `% 2`: a negative odd edge moves the same way as a positive one.
  return {rect.left & ~1, rect.top & ~1, (rect.right & 1) ? rect.right + 1 : rect.right,
          (rect.bottom & 1) ? rect.bottom + 1 : rect.bottom};
}

namespace {

struct Axis {
  int32_t RoiRect::*low;
  int32_t RoiRect::*high;
};

// One direction of CheckRoiN on a working copy of the result.
bool CheckAxis(RoiRect& result, const RoiRect* rects, uint32_t count, Axis axis, uint32_t align,
               uint32_t step) {
  const RoiRect& first = rects[0];
  bool shared = true;
  for (uint32_t i = 1; i < count && shared; ++i) {
    shared = rects[i].*axis.low == first.*axis.low && rects[i].*axis.high == first.*axis.high;
  }
  if (shared) {
    result.*axis.low = first.*axis.low;
    result.*axis.high = first.*axis.high;
    return true;
  }
  if (align == 0 || step == 0) return false;
  int64_t end = result.*axis.high;
  for (uint32_t i = 0; i < count; ++i) {
    const int32_t low = rects[i].*axis.low;
    const int32_t high = rects[i].*axis.high;
    const uint32_t size = uint32_t(high) - uint32_t(low);
    if (uint32_t(low) % align != 0 || uint32_t(high) % align != 0 || size % step != 0) return false;
    for (uint32_t j = 0; j < i; ++j) {
      if (low < rects[j].*axis.high && rects[j].*axis.low < high) return false;
    }
    end += int64_t(high) - low;
  }
  if (end < std::numeric_limits<int32_t>::min() || end > std::numeric_limits<int32_t>::max()) return false;
  result.*axis.high = int32_t(end);
  return true;
}

}  // namespace

HRESULT CheckRoiN(RoiRect* result, const RoiRect* rects, uint32_t count, uint32_t x_align,
                  uint32_t y_align, uint32_t width_step, uint32_t height_step) {
  if (count == 0) return S_OK;
  if (result == nullptr || rects == nullptr) return E_POINTER;
  RoiRect work = *result;
  if (!CheckAxis(work, rects, count, {&RoiRect::left, &RoiRect::right}, x_align, width_step) ||
      !CheckAxis(work, rects, count, {&RoiRect::top, &RoiRect::bottom}, y_align, height_step)) {
    return E_INVALIDARG;
  }
  *result = work;
  return S_OK;
}

HRESULT SplitRoiGrid(const RoiRect* rects, uint32_t count, std::vector<EdgePair>& columns,
                     std::vector<EdgePair>& rows) {
  if (count == 0) return S_OK;
  if (rects == nullptr) return E_POINTER;
  const RoiRect& first = rects[0];
  std::vector<EdgePair> cols{{first.left, first.right}};
  for (uint32_t i = 1; i < count && (rects[i].top == first.top || rects[i].bottom == first.bottom); ++i) {
    cols.push_back({rects[i].left, rects[i].right});
  }
  const uint32_t ncols = uint32_t(cols.size());
  if (count % ncols != 0) return E_INVALIDARG;
  std::vector<EdgePair> rowlist;
  for (uint32_t r = 0; r < count / ncols; ++r) rowlist.push_back({rects[r * ncols].top, rects[r * ncols].bottom});
  for (uint32_t i = 0; i < count; ++i) {
    const EdgePair& col = cols[i % ncols];
    const EdgePair& row = rowlist[i / ncols];
    if (rects[i].left != col[0] || rects[i].right != col[1] || rects[i].top != row[0] ||
        rects[i].bottom != row[1]) {
      return E_INVALIDARG;
    }
  }
  columns = std::move(cols);
  rows = std::move(rowlist);
  return S_OK;
}

}  // namespace ostrel
