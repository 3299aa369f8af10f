// The frame values of the CM28 boards' driver classes whose frame is tabled as data
// (CM2801-CM2804), and the stop, still-switch and start forms the CM28 rows name by
// number, which classes of other groups on the same boards name too.
#pragma once

#include <span>
#include <string_view>

#include "models/frame/frame_row.h"

namespace ostrel::models::group2 {

// Stop and still-switch forms of this group, by number (0: none / the base's).
inline constexpr uint8_t kStopSonyStandby = 1;  // sensor 0x3000 = 0x13, then the trigger stop
inline constexpr uint8_t kStopPortStandby = 2;  // 0x1002 = 1, sleep 10 ms
inline constexpr uint8_t kStopLinkIdle = 3;     // 0x0A00 = 0, 0x1000 = 1
inline constexpr uint8_t kStillRestart = 1;  // store the index, 0x0100 = 0, DdrFlush, sensor start
inline constexpr uint8_t kStillFrameCount =
    2;  // 0x7500/0x7300 framing around the resolution set-up

inline constexpr uint8_t kStartSensor = 1;  // pipeline step 1, then the model's sensor start

// The rows tabled here (CM2801-CM2804).
std::span<const FrameRow> FrameRows();
// The row of class `label` (the last row when no row has it).
const FrameRow& FrameRowOf(std::string_view label);

}  // namespace ostrel::models::group2
