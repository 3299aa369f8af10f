// The frame values of the cooled group-C and group-D driver classes (CCooledC01-C29,
// CCooledD01-D13), which share one scaffold and one table of values.
#pragma once

#include <span>
#include <string_view>

#include "models/frame/frame_row.h"

namespace ostrel::models::cooled_c {

// Start forms: pipeline step 1 and the sensor start as two calls, as one routine of the
// model, or the start written inline (window, DdrFlush, 0xEE00 = 1).
inline constexpr uint8_t kStartStandard = 1;
inline constexpr uint8_t kStartCombined = 2;
inline constexpr uint8_t kStartInline = 3;

// The rows' stop_form and still_form are the numbers of the stop forms (1-18) and still
// forms (1-15) of this scaffold; 0 keeps the base's, which does nothing.
std::span<const FrameRow> FrameRows();
// nullptr for a label outside the table.
const FrameRow* FrameRowOf(std::string_view label);

}  // namespace ostrel::models::cooled_c
