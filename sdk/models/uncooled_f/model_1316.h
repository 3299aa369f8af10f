// Camera 1316 (RowCPid1316, monochrome, USB 2 twin 0x1317): the 6224 x 4168 sensor (chip id
// 0x1291 at 0xFFFF) in three readouts (full, reduced by 2 to 3104 x 2084, by 3 to
// 2064 x 1386) behind the pair-register FPGA whose frame timing runs at 72 MHz: the
// exposure writes the frame length to 0x4000 / 0x5000 and the shutter through the sensor
// window 0x1000; the sensor's banks sit behind the windows 0x1000-0x1007 and 0x100A.
//
// The board programs the sensor as the group-2 pair-register driver does (exposure,
// gain, conversion gain by gain code, line packing, frame timing, window, trigger, burst
// count and reload are that driver's bodies, tested beside it), so the camera is a row of
// that driver, Cm2811Driver: this model's readout tables, its 68-byte footer stamped at
// 104.727 MHz, rows of the 3x-reduced readout's region on even lines, and its stop (the
// video gate closed, then the sensor's standby word), which answers the standby write.
//
// Readout tables: the rows the camera is known to send stand verbatim (first and last
// rows, the common table's 0x1000 = 0x2A0A, which the reduced readouts take as 0x2A04);
// the rest are placeholders of 0 on sensor addresses no other write of the driver uses.
// The reduced readouts' table is the 8-bit full readout's and the common table merged in
// window and register order, built from them at compile time.
//
// Threads: as the group-2 driver (not locked; the camera object serialises open, start,
// stop and settings).
#pragma once

#include <span>

#include "models/frame/hw_list.h"
#include "models/common/cm2811_driver.h"

namespace ostrel::models::uncooled_f {

inline constexpr double kStampClock1316 = 104.727;  // footer ticks per microsecond

const group2::Cm2811Row& RowCPid1316();  // records 823-824
inline const FrameRow& FrameRowOf(const group2::Cm2811Row& row) { return row.frame; }

// The readout tables: the full readout's table by depth (49 rows) and the common table
// after it (76), the reduced readouts' tables (126 each).
const group2::Cm2811Tables& ReadoutTables1316();

}  // namespace ostrel::models::uncooled_f
