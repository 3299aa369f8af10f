// The frame count of the CCmos cameras whose FPGA counts frames at 0x0A00 and flushes its
// frame memory (14FF, and 129E from FPGA 0x300 on): 0xFFFF runs the frames continuously; 0
// stops them between the legacy steps 0 and 3 with a flush; n sends n frames (0, then n).
// The first failing step ends each form with its result. The trigger-mode switch stops the
// output in a trigger mode and runs it in video, with a flush, a stream reset and 30 ms;
// its results are not looked at.
//
// Threads: on the caller's thread; the camera object serialises the device.
#pragma once

#include <cstdint>

#include "win/hresult.h"

namespace ostrel {
class CUsb;
}

namespace ostrel::models::cmos_a {

HRESULT RunFrameCount(CUsb& usb, uint16_t count);
void RunFrameCountModeSwitch(CUsb& usb);

}  // namespace ostrel::models::cmos_a
