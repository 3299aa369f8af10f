#include "models/uncooled_e/frame_rows.h"

#include <array>

#include "models/uncooled_e/model_13ca.h"

namespace ostrel::models::uncooled_e {

std::span<const FrameRow* const> AllFrameRows() {
  static const std::array<const FrameRow*, 2> rows = {&RowCPid13CA().base.frame, &RowCPid13CC().base.frame};
  return rows;
}

}  // namespace ostrel::models::uncooled_e
