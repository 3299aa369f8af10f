// Simulated cameras of the model drivers of group 1 (family A and the generic CMOS
// rows), from their facts rows: "SIM-<key>" and, for the USB 3 rows, its twin
// "SIM-<key>-USB2"; A4 also as "SIM-M157C-GPS", with its position receiver. Each
// carries what the camera shows the host: its chip id and version registers, frame
// endpoint, trailer layout and clock, temperature and cooler registers.
#pragma once

#include <span>

#include "camsim/profile.h"

namespace camsim {

std::span<const Profile> Group1Profiles();

}  // namespace camsim
