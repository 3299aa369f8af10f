// Simulated cameras of the model drivers of group 1 (family A and the generic CMOS
// rows), one profile per model key, named "SIM-" and the key. Each carries what the
// camera shows the host: its chip id and version registers, frame endpoint, trailer
// layout and clock, temperature and cooler registers.
#pragma once

#include <span>

#include "camsim/profile.h"

namespace camsim {

std::span<const Profile> Group1Profiles();

}  // namespace camsim
