// Frame values of the driver classes built on this group's composition: this group's
// models and the first share of the next group, which the same anatomy table gives
// (their rows carry their own subsystem), one row per model in table order.
#pragma once

#include <span>
#include <string_view>

#include "models/frame/frame_row.h"

namespace ostrel::models::uncooled_c {

std::span<const FrameRow> FrameRows();

// The row of the class `label`; null when the table has none.
const FrameRow* FrameRowOf(std::string_view label);
// The same for a class whose row must be there (the row a driver is built on):
// std::out_of_range names a missing one, which fails the camera's construction.
const FrameRow& RequireFrameRow(std::string_view label);

}  // namespace ostrel::models::uncooled_c
