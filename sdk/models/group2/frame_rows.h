// The frame values of every group-2 driver class: the rows tabled as data
// (models/common/cm28_frame_rows.h) and those the drivers' own rows embed.
#pragma once

#include <span>

#include "models/common/cm28_frame_rows.h"
#include "models/frame/frame_row.h"

namespace ostrel::models::group2 {

// Every class's row of this group: the tabled rows and those the drivers' own rows embed.
std::span<const FrameRow* const> AllFrameRows();

}  // namespace ostrel::models::group2
