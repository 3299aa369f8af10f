// Camera 12A5 (CPid12A5, colour, product ids 0x12A5 and its USB 2 twin 0x12A6): the 0x249B
// 1920 x 1200 sensor of camera 12A7 behind an FPGA that counts the line in its own ticks
// (0x8000) and keeps the frame length (0x4000 / 0x5000, written with every exposure). The
// open, the clocks by FPGA version (from 0x0500 the I/O part counts 50 ticks a
// microsecond and the frames are stamped at 100 MHz, below it 49.005 and 102.094), the
// exposure from t - 14 us with the 10-line margin, the gain inside the page 2 0x0C hold,
// the window counted from the right edge, the line lengths by link and version, the frame
// ring from 0x0500, the depth switch under the stream hold, the trigger switch and cancel
// under the legacy stop and the trigger priming of the stream start are camera 12A7's.
//
// It is camera 12A7's class over its own row: its tables go to the camera one register at
// a time, and its start-up ends by starting the colour processor (Bayer 4, demosaic 1),
// whose result is the start-up's.
#pragma once

#include <span>

#include "models/frame/step_list.h"
#include "models/common/model_12a7.h"

namespace ostrel::models::uncooled_f {

using CPid12A5 = uncooled_d::CPid12A7;
const uncooled_d::Row12A7& RowCPid12A5();  // records 924-925

// The start-up as the row carries it.
std::span<const Step> StartUpSteps12A5();

}  // namespace ostrel::models::uncooled_f
