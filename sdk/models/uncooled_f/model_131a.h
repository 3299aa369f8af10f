// Camera 131A (CPid131A, colour; product ids 0x131A and its USB 2 twin 0x131B): the
// 2448 x 2048 sensor of cameras 13D4, 140A and 13D2 behind an older FPGA. The sensor side is
// theirs (windows, exposure, gain, line length, bounds, regions, trigger logic); the FPGA
// differs: the chip id at 0xFFFF and revision at 0xFEFF, the exposure ticks at 0xEC05 /
// 0xEC06 and the readout at 0xEC24 / 0xEC25, the crop at 0xA200-0xA800 (no column bias),
// the packing at 0x5C00 / 0x5E00, the sharpen and denoise registers, the frame memory in
// 16-bit words, the window, ring, trigger-switch and sequencer lists one register at a
// time, a 103.846 MHz time stamp and the thermometer at 0x301E / 0x301F.
//
// A row of CModel1455 (model_1455.h), as 13D4's are: its window, ring, line-length,
// trigger-switch and sequencer lists go register by register, the timing, gain and
// denoise lists as one pair request; no later capability bits; the depth switched without
// the legacy stop.
#pragma once

#include <span>

#include "models/frame/step_list.h"
#include "models/common/model_13d4.h"

namespace ostrel::models::uncooled_f {

extern const uncooled_c::Row1455 kRow131a;  // records 817-818

// The start-up's 194-row table: camera 13D4's with its nine rows moved to window 0x1010.
std::span<const ListTriple> SetUpTable131a();
std::span<const Step> StartList131a();

}  // namespace ostrel::models::uncooled_f
