// Frame values of the driver classes built on this group's skeleton: the uncooled
// models of this group and the on-camera ISP models that share the skeleton (their
// rows carry their own subsystem), one row per class in roster order.
#pragma once

#include <span>

#include "models/frame/frame_row.h"

namespace ostrel::models::uncooled_b {

std::span<const FrameRow> FrameRows();

}  // namespace ostrel::models::uncooled_b
