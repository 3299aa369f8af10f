// Frame values of the driver classes built on this group's skeleton: the uncooled
// models of this group and the on-camera ISP models that share the skeleton (their
// rows carry their own subsystem), one row per class in roster order.
#pragma once

#include <span>
#include <string_view>

#include "models/frame/frame_row.h"

namespace ostrel::models::uncooled_b {

std::span<const FrameRow> FrameRows();

// The row of the class `label`; null when the roster has none.
const FrameRow* FrameRowOf(std::string_view label);

}  // namespace ostrel::models::uncooled_b
