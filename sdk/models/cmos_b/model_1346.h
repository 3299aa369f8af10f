// Cameras 1346, 137B (USB 2), 1392, 1399 and 14C6 (USB 3, USB 2 twins 1393, 139A, 14C7):
// the 5.1 MP sensor with 16-bit registers (chip id 0x0457) behind the C2630 interface
// chip, in three readouts (full, 2 x 2, 4 x 4; binned or skipped by the bin/skip flag).
// Rows of camera 1375's driver: the rows differ in their resolutions and in whether a
// USB 3 connection shortens the line, and a region whose chip id never comes is logged
// ("ApplyRoi: chipid timeout ...") before the held stream is let go, so the camera is
// never left stopped without a word.
#pragma once

#include "models/common/model_1375.h"

namespace ostrel::models::cmos_b {

const cmos_a::Row0457& RowCModel1346();  // record 1056
const cmos_a::Row0457& RowCModel137B();  // record 1059
const cmos_a::Row0457& RowCModel1392();  // records 1104-1105
const cmos_a::Row0457& RowCModel1399();  // records 1159-1160
const cmos_a::Row0457& RowCModel14C6();  // records 1161-1162

}  // namespace ostrel::models::cmos_b
