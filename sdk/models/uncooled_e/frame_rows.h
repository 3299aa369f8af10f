// The frame rows of the group-E drivers, held by their drivers' own rows, listed for the
// catalogue-wide checks.
#pragma once

#include <span>

#include "models/frame/frame_row.h"

namespace ostrel::models::uncooled_e {

std::span<const FrameRow* const> AllFrameRows();

}  // namespace ostrel::models::uncooled_e
