// The exposure and gain forms of the simulated cameras whose facts rows hold none, by
// profile name: which registers carry the exposure and the analogue gain their drivers
// program, and what those drivers program at their defaults. The facts rows of the
// first families carry their forms themselves (ModelFacts::exposure); a camera in
// neither shows the chart at one light whatever it is programmed to.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "camsim/frame_stream.h"
#include "camsim/profile.h"

namespace camsim {

struct ExposureRow {
  std::string_view model;
  ExposureForm form;
  uint64_t reference_exposure_ticks = 0;  // 0: the exposure is not decoded
  uint32_t reference_gain_code = 0;
};

// The rows, sorted by model name.
std::span<const ExposureRow> ExposureRows();

// `profile`'s frame description with the exposure form it streams by: its own facts'
// where they hold one, else its row's (none: as it is).
FrameProfile FrameWithExposure(const Profile& profile);

}  // namespace camsim
