// Camera 1237 (USB 2 record 1048) on the C2630 base: the 10 MP sensor with 16-bit
// registers of cameras 1148, C010 and 3010 (chip id 0x2C01 at 0x3000) behind the older
// interface chip, in three readouts (3664 x 2748, 1832 x 1374 and 912 x 686 binned or
// skipped by the bin/skip mode) and four speed levels that set the PLL multiplier. A row
// of camera 123B's driver: its PLL and analogue tables, exposure, gain rows, window rule
// and the interface chip's programme and frame timing; the row's own are the line lengths
// (by index, bin/skip mode and record), the gain floored at 100 % and the sensor's raw
// curve. Every region restarts the sensor through the whole start-up; the chip id is
// waited for (2 s) at every start-up.
//
// Unlike 123B's row, a region whose chip id never comes logs the time-out and still runs
// the closing steps (the gain again, legacy step 3), so the stream the region held goes
// on; the region write answers 0x8007001F.
#pragma once

#include "models/common/model_123b.h"

namespace ostrel::models::cmos_b {

const cmos_a::Row2C01& RowCModel1237();  // record 1048

}  // namespace ostrel::models::cmos_b
