// The frame values of the cooled group-A driver classes, for the checks that join them
// with the catalogue and the simulator.
#pragma once

#include <span>

#include "models/frame/frame_row.h"

namespace ostrel::models::cooled_a {

// Every class's row of this group, as the families' own rows embed it.
std::span<const FrameRow* const> AllFrameRows();

}  // namespace ostrel::models::cooled_a
