// Frame values of the driver classes built on the CMOS frame: cmos_a's models on the
// C2630, CMOS and Sony CMOS bases and the group-F models of cmos_b that share the frame
// (their rows carry their own subsystem), in table order.
#pragma once

#include <span>

#include "models/frame/frame_row.h"

namespace ostrel::models::cmos_a {

std::span<const FrameRow> FrameRows();

}  // namespace ostrel::models::cmos_a
