// Simulated accessories: an LED light source and a device in firmware-update mode
// (each shows its chip id and version word where the host looks for them; the update
// device has a flash behind the update requests), a motor focuser and a filter wheel
// (their FPGA registers reach SimFocuser / SimFilterWheel). Their product ids are the
// accessory records' own, so the library opens them with its accessory handles.
#pragma once

#include <span>

#include "camsim/profile.h"

namespace camsim {

std::span<const Profile> AccessoryProfiles();

}  // namespace camsim
