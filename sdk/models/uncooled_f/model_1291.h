// Cameras 1291 (colour, USB 2 twin 0x1292) and 128F (monochrome, twin 0x1290): the
// 9568 x 6380 sensor (chip id 0x1291 at 0xFFFF, the capability byte after it) in four
// readouts (full, 2x to 4784 x 3190, 3x to 3184 x 2124, 9x to 1040 x 706) behind the
// pair-register FPGA at 72 MHz: run gate 0x0A00, frame length 0x4000 / 0x5000, line length
// 0x8000, window 0xA200-0xA800, the sensor's banks through the ports 0x1000 + bank.
//
// The board is the one the group-2 driver of this sensor programs on its first register map
// (start list, mode tables, window, double-line shutter, 4095 - 409500 / g gain, frame timing
// with its line-length bases, trigger, burst count and reload are that driver's bodies and
// arithmetic, tested beside it), so both cameras are group2::Cm2814Driver over rows of
// their own: these cameras' readout tables, their 68-byte footer stamped at 104.727 MHz,
// and the answers of the later cameras (a failing table row ends the start, the bandwidth
// answers its first failed write and leaves the frame rate, the cancel resumes the stream
// on every way out).
// 1291 writes tables and window row by row and starts its image processor; 128F sends each
// table and window in one burst, turns the processor off, offsets the 2x readout's window by
// one more unit and takes a longer line at the 3x readout.
//
// Readout tables: the rows the cameras are known to send stand verbatim (selects, mode
// words, the rows the reduced readouts differ in, the depth and common tables' first rows);
// the rest are placeholders of the group-1 kind on sensor addresses no other write of the
// driver uses (banks 1 to 4 and 6 from address 0x40).
//
// Threads: as the group-2 driver (not locked; the camera object serialises open, start,
// stop and settings).
#pragma once

#include "models/frame/frame_row.h"
#include "models/common/cm2814_driver.h"

namespace ostrel::models::uncooled_f {

inline constexpr double kStampClock1291 = 104.727;  // footer ticks per microsecond

const group2::Cm2814Row& RowCPid1291();  // records 952-953
const group2::Cm2814Row& RowCPid128F();  // records 950-951
inline const FrameRow& FrameRowOf(const group2::Cm2814Row& row) { return row.frame; }

// The readout tables both cameras send: start list, full readout by depth (72 rows) with the
// common table (85), the reduced readouts (147 each).
const group2::Cm2814Tables& ReadoutTables1291();

}  // namespace ostrel::models::uncooled_f
