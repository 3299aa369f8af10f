// The stop and still-switch forms of this group's models as step lists, by the number
// a frame row names (cm28_frame_rows.h: kStop*, kStill*; 0: none, the base's).
//
// Model routines the forms call by role (step_body), which each model's driver
// supplies: storing the switch's index (kSetResolution), the sensor start (kStartup),
// the resolution set-up (kResolutionRoutine) and CallExpoProcBoth. Trigger and DdrFlush
// are the driver's own operations.
#pragma once

#include <cstdint>

#include "models/frame/step_list.h"

namespace ostrel::models::group2 {

StepList StopForm(uint8_t form);
StepList StillForm(uint8_t form);

}  // namespace ostrel::models::group2
