// Frame values of the driver classes built on this group's composition: this group's
// models and the first share of the next group, which the same anatomy table gives
// (their rows carry their own subsystem), one row per model in table order.
#pragma once

#include <span>

#include "models/frame/frame_row.h"

namespace ostrel::models::uncooled_c {

std::span<const FrameRow> FrameRows();

}  // namespace ostrel::models::uncooled_c
