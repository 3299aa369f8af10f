// Frame values of the driver classes built on this group's frame: this group's models
// on the C2630, CMOS and Sony CMOS bases and the group-F models of the neighbouring
// group that share the frame (their rows carry their own subsystem), in table order.
#pragma once

#include <span>

#include "models/frame/frame_row.h"

namespace ostrel::models::cmos_a {

std::span<const FrameRow> FrameRows();

}  // namespace ostrel::models::cmos_a
