// Camera 1382 (CPid1382, product ids 0x1382 and its USB 2 twin 0x1383): the 800 x 620
// sensor of cameras 13C6, 13B5 and 13D0 behind camera 13B5's FPGA (register map B, the
// shared 0x426A open at 0xFFFF / 0xFEFF, the thermometer at 0x3E8A), with camera 13C6's
// sensor set-up whose depth rows are fixed in the start table. Its sensor clock follows the
// firmware revision read at open: 74.25 MHz below revision 0x200, a quarter of it (18.5625
// MHz) from 0x200 on, in the exposure, readout time and frame-rate bounds alike, with the
// line lengths at 100 % of each (USB 3: 1300 or 330; USB 2: 5194 or 1300). It is camera
// 13C6's class over its own row.
#pragma once

#include <span>

#include "models/frame/step_list.h"
#include "models/common/model_13c6.h"

namespace ostrel::models::uncooled_f {

using CPid1382 = uncooled_e::CPid13C6;
const uncooled_e::Row13c6& RowCPid1382();  // records 819-820

// Table A: camera 13C6's 108 rows with 0x1004 = 0x0024 and 0x1006 = 0x3001 added (110).
std::span<const ListTriple> StartTableA1382();
std::span<const Step> StartList1382();

}  // namespace ostrel::models::uncooled_f
