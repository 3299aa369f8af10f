// Simulated cameras of the I/O-family drivers, from their facts rows (model_facts.h):
// one profile per model key under its
// first product id (USB 3) and one under its twin id ("-USB2"), named "SIM-" and the
// key. Each carries the chip id at 0xFF00, the version word (0xFEFF on M15B4, 0xFE00
// on the others), the firmware byte of request 0x10, the 68-byte trailer with its
// 100 MHz time stamp, and where the host programs the frame: width / 4 at 0x0800 and
// height at 0x0900 (M158C: 0xA200, 0xA400), two-byte samples by 0x0200, RGB888 by
// 0x1F01. Frames flow once the stream enable 0xEE00 is written 1; the gated models
// (stream gate 0x0100, M158C's 0x0A00) also start when the gate opens and hold frames
// while it is 0 in video mode. While 0xEC00 = 1 (trigger mode) frames go only per
// trigger: the software pulse on 0xEC0A (line mode 0xEC01 = 5 or combined flag 0xEC29)
// or an external trigger releases the burst count of 0xEC03 (0xFFFF: loop trigger);
// the frame-ring flush 0xB200 drops what is pending. M153D and M1453 are in trigger
// mode also while their sensor board's register 0x0B (port 0x1002 = 0x0B01) is set.
// M15B4, M1582, M1580, M15C0, M153B, M1578 and M15BC pace their frames by the frame
// length (0x0500/0x0600) and line period (0x0700) the host writes.
// Variants: "SIM-M155C-NOHDR" (EEPROM without its parameter blocks),
// "SIM-M153D-OLDFW" (version word 0x0163).
#pragma once

#include <span>

#include "camsim/profile.h"

namespace camsim {

std::span<const Profile> IoFamilyProfiles();

}  // namespace camsim
