// Camera 1236 on the C2630 base: the 5.1 MP sensor of cameras 1187 and F510 behind the
// older interface chip, on a USB 2 record. Its window table, clock multipliers, exposure
// factors, start table, colour gains and 8-bit look-up table are camera 120F's on its USB 2
// record, so it is a row of 120F's driver with its own frame row; 0x18 in the high byte of
// register 0x00 is waited for at every sensor start, for at most 2 s.
//
// Unlike 120F's row, a region whose identity never comes logs the time-out and still runs
// the closing steps (the exposure and gain again, the sensor's restart 0x0B = 1 and legacy
// step 3), so the stream the restart held goes on.
#pragma once

#include "models/common/model_120f.h"

namespace ostrel::models::cmos_b {

const cmos_a::OlderBridgeRow& RowCModel1236();  // record 1055

}  // namespace ostrel::models::cmos_b
