// Camera 12D8 (colour with the camera-side image processor, USB 2 twin 0x12D9): camera
// 13F6's 2688 x 1520 sensor and sensor programming on an FPGA with another register map
// (frame generation 0x0A00, VMAX 0x4000 / 0x5000, HMAX 0x8000, the exposure's ticks 0xEC05 /
// 0xEC06, the output window 0xA200-0xA800, the line packing 0x5C00 / 0x5E00), without frame
// memory and without the sequencer. Its start-line words count HMAX x SHS and its frame-end
// words HMAX x the VMAX floor; the bandwidth writes a transfer word at 0xEC28; counts send
// the software pulse register by register; the footer's stamps count at 103.846 MHz.
// A row of camera 13F6's class (uncooled_e::CPid13F6).
#pragma once

#include "models/common/model_13f6.h"

namespace ostrel::models::uncooled_f {

const uncooled_e::Row13f6& RowCPid12D8();  // records 809-810

}  // namespace ostrel::models::uncooled_f
