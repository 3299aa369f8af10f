// The frame values of the cooled group-B driver classes (TB01-TB48).
#pragma once

#include <span>
#include <string_view>

#include "models/frame/frame_row.h"

namespace ostrel::models::cooled_b {

// Start forms: pipeline step 1 and the sensor start as two calls, as one routine, or
// as two calls followed by the model's register rewrite.
inline constexpr uint8_t kStartStandard = 1;
inline constexpr uint8_t kStartCombined = 2;
inline constexpr uint8_t kStartRewrite = 3;

// Still-switch forms (0: the base's, stills in the video sensor mode).
inline constexpr uint8_t kStillIspIfActive =
    1;                                       // processor off/on around stills while it has entries
inline constexpr uint8_t kStillIsp = 2;      // processor off on entry, on on leaving, then DdrFlush
inline constexpr uint8_t kStillMode = 3;     // sensor re-programmed for the still resolution
inline constexpr uint8_t kStillModeIsp = 4;  // re-programmed, processor off for raw stills

std::span<const FrameRow> FrameRows();
// The row of `label` ("TB01" ... "TB48"); nullptr for any other.
const FrameRow* FrameRowOf(std::string_view label);

}  // namespace ostrel::models::cooled_b
