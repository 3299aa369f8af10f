#include "models/common/c2630_align_roi.h"

namespace ostrel::models::cmos_a {

RoiRect AlignRoiC2630(const RoiRect& request, const C2630RoiRule& rule, int32_t width, int32_t height) {
  RoiRect r = request;
  if (r.top % 2 != 0) r.top -= 1;
  if (r.bottom % 2 != 0) r.bottom += 1;
  if (r.left % rule.grid != 0) r.left = r.left / rule.grid * rule.grid;
  if (r.right % rule.grid != 0) r.right = r.right / rule.grid * rule.grid + rule.grid;
  if (r == RoiRect{}) return {0, 0, width, height};
  // Grown towards the side with more room.
  if ((r.left == 0 && r.right == 0) || r.right - r.left < rule.min_width) {
    if (width - r.right > r.left) {
      r.right = r.left + rule.min_width;
    } else {
      r.left = r.right - rule.min_width;
    }
  }
  if (r.bottom - r.top < rule.min_height) {
    if (height - r.bottom > r.top) {
      r.bottom = r.top + rule.min_height;
    } else {
      r.top = r.bottom - rule.min_height;
    }
  }
  return r;
}

}  // namespace ostrel::models::cmos_a
