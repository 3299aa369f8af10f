// The frame values of the group-3 driver classes, for the checks that join them with the
// catalogue and the simulator.
#pragma once

#include <span>

#include "models/frame/frame_row.h"

namespace ostrel::models::group3 {

// Every class's row of this group, as the drivers' own rows embed it.
std::span<const FrameRow* const> AllFrameRows();

}  // namespace ostrel::models::group3
