// The first generation of the 1280 x 1024 short-wave infrared camera on its old board
// (version word below 0x0300): the same camera as "SIM-M1332" and its USB 2 twin, but
// without the trigger block, frames released by the count in 0x0A00. The catalogue's
// facts row plays the new board; tests and fuzz targets plug these to reach the old one.
#pragma once

#include <span>

#include "camsim/profile.h"

namespace camsim {

// USB 3 first, then the USB 2 twin.
std::span<const Profile> SwirFirstOldBoardProfiles();

}  // namespace camsim
