// A CMOS driver row embeds the frame row of its class from the CMOS frame rows' table.
#pragma once

#include <string_view>

#include "models/frame/frame_row.h"

namespace ostrel::models::cmos_a {

// The row of class `label` in FrameRows(); a label the table lacks is a build fault and
// stops the program at its first use.
const FrameRow& FrameRowNamed(std::string_view label);

}  // namespace ostrel::models::cmos_a
