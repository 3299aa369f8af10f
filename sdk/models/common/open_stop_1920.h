// The open and the stop of the 1920 x 1200 camera on the later board with the I/O block
// (the monochrome and colour classes share both): the chip id 0x2110 polled at 0xFF00,
// then the firmware byte and the version word; the stop holds the sensor's stream.
#pragma once

#include <cstdint>

#include "models/frame/hw_list.h"
#include "models/frame/open_form.h"
#include "win/hresult.h"

namespace ostrel {
class CUsb;
}  // namespace ostrel

namespace ostrel::models::cooled_c {

inline constexpr uint16_t kChipId1920 = 0x2110;

// The standard poll: a read of 0xFF00 100 ms after the USB open and every 100 ms after
// each logged mismatch; 2000 ms or more without the id gives up with the long time-out
// line and 0x8007001F. After the match the firmware byte (request 0x10, its result not
// looked at) and the version word at 0xFE00, whose read answers the open.
inline constexpr OpenTailStep kOpenUsb1920Tail[] = {{.op = OpenTailOp::kRevisionByte},
                                                    {.op = OpenTailOp::kVersionWord, .reg = 0xFE00}};
inline constexpr OpenForm kOpenUsb1920{.chip_reg = 0xFF00,
                                       .first_wait_ms = 100,
                                       .interval_ms = 100,
                                       .limit_ms = 2000,
                                       .give_up = GiveUp::kAtLeast,
                                       .tail = kOpenUsb1920Tail,
                                       .result = OpenResult::kLastRead};

HRESULT OpenUsb1920(CUsb& usb, OpenOutcome& out);

// StopSensor: the one sensor triple 0x0100 = 0 on the sensor's bulk target; its result.
HwList StopList1920();
HRESULT StopSensor1920(CUsb& usb);

}  // namespace ostrel::models::cooled_c
