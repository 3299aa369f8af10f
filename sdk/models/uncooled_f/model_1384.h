// Camera 1384 (USB 2 twin 0x1385): camera 13C8's 720 x 540 sensor and sensor programming on
// a board whose FPGA places the I/O block's exposure (0xEC05 / 0xEC06), the frame time's
// high half (0xEC24), the output window (0xA200-0xA800), the line packing (0x5C00 /
// 0x5E00 in 1024-byte blocks) and the sequencer's step registers elsewhere; the sensor's
// depth words are fixed in its start tables, the trigger start's pulse goes register by
// register, the line lengths at 100 % do not follow the depth, and the thermometer reads
// 0x301E / 0x301F. A row of camera 13C8's class (uncooled_e::CPid13C8).
#pragma once

#include <span>

#include "models/frame/hw_list.h"
#include "models/common/model_13c8.h"

namespace ostrel::models::uncooled_f {

const uncooled_e::Row13c8& RowCPid1384();  // records 807-808

// Table A of camera 13C8 with the depth words (0x1002, 0x0C01) before its first row and
// (0x1002, 0x1601) after its third (28 pairs); table C (11 pairs).
std::span<const HwTriple> StartTableA1384();
std::span<const HwTriple> StartTableC1384();

}  // namespace ostrel::models::uncooled_f
