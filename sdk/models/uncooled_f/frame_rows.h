// The frame rows of the group-F drivers, held by their drivers' own rows, listed for the
// catalogue-wide checks.
#pragma once

#include <span>

#include "models/frame/frame_row.h"

namespace ostrel::models::uncooled_f {

std::span<const FrameRow* const> AllFrameRows();

}  // namespace ostrel::models::uncooled_f
