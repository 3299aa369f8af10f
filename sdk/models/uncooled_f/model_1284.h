// Camera 1284 (colour, USB 2 twin 0x1285): the first-generation FPGA's exact form of camera
// 1286's 3200 x 2200 sensor, a row of CPid1286's class (model_1286.h). It differs in how the
// start-up ends (the master start not looked at, the colour processor's set-up answering)
// and in the stream start (a failed restore of the trigger source answered, 0xEE00 not
// looked at).
#pragma once

#include "models/uncooled_f/model_1286.h"

namespace ostrel::models::uncooled_f {

using Row1284 = Row1286;
using CPid1284 = CPid1286;
const Row1286& RowCPid1284();  // records 934-935

}  // namespace ostrel::models::uncooled_f
