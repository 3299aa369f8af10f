// The simulated network cameras a program plugs in by name (OSTREL_SIMULATE), as the
// USB ones: each name is a self-description and a frame period.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "netcamsim/camera_profile.h"

namespace netcamsim {

struct NamedCamera {
  DescriptionProfile profile;
  uint32_t frame_period_ms = 0;
};

// "SIMGIGE-COLOR" or "SIMGIGE-MONO" (case as written); nothing for any other name.
std::optional<NamedCamera> NamedCameraProfile(std::string_view name);

}  // namespace netcamsim
