// Simulated cameras of the I/O-family drivers: one profile per model key under its
// first product id (USB 3) and one under its twin id ("-USB2"), named "SIM-" and the
// key. Each carries the chip id at 0xFF00, the version word (0xFEFF on M15B4, 0xFE00
// on the others), the firmware byte of request 0x10, the 68-byte trailer with its
// 100 MHz time stamp, and where the host programs the frame: width / 4 at 0x0800 and
// height at 0x0900 (M158C: 0xA200, 0xA400), two-byte samples by 0x0200, RGB888 by
// 0x1F01. Frames flow once the stream register is non-zero (the stream gate 0x0100 on
// the gated models, M158C's 0x0A00, else the stream enable 0xEE00) and stop while
// 0xEC00 = 1 (trigger mode; triggers themselves are not simulated here).
// Variants: "SIM-M155C-NOHDR" (EEPROM without its parameter blocks),
// "SIM-M153D-OLDFW" (version word 0x0163).
#pragma once

#include <span>

#include "camsim/profile.h"

namespace camsim {

std::span<const Profile> IoFamilyProfiles();

}  // namespace camsim
