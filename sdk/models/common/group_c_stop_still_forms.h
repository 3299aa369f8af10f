// The stop and still-switch forms of the cooled group-C and group-D scaffold as step
// lists, by the number a frame row names (stop forms 1-18, still forms 1-15; 0: none,
// the base's, which does nothing).
//
// Model routines the forms call by role (step_body), which each model's driver
// supplies: the resolution routine, the start-up initialisation, the window routine
// with the index's resolution entry, CallExpoProcGain and CallExpoProcBoth, SetBandwidth
// without re-apply, the model's bandwidth routine (still form 8), the exposure-keeping
// switch (still form 13), the model's own still routine (still form 7); the still forms
// other than 7 and 13 start by storing the switch's index (kSetResolution). Trigger,
// DdrFlush and the FPGA mode byte are the driver's own operations.
#pragma once

#include <cstdint>

#include "models/frame/step_list.h"

namespace ostrel::models::cooled_c {

StepList StopForm(uint8_t form);
StepList StillForm(uint8_t form);

}  // namespace ostrel::models::cooled_c
