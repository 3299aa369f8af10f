// Where the simulated cameras that window in hardware place their window: the offset
// registers their drivers program for a region, with their units, the edge they count
// from and what the driver writes at that edge, family by family (the profiles that
// share a form). A camera in no family draws the whole chart into whatever window it
// is given.
#pragma once

#include <span>
#include <string_view>

#include "camsim/frame_stream.h"
#include "camsim/profile.h"

namespace camsim {

struct WindowFamily {
  WindowForm form;
  std::span<const std::string_view> models;  // profile names
};

// The families, the largest first.
std::span<const WindowFamily> WindowFamilies();

// `profile`'s frame description as it streams: the exposure form (FrameWithExposure)
// and the window form of its family (none: as it is).
FrameProfile FrameWithForms(const Profile& profile);

}  // namespace camsim
