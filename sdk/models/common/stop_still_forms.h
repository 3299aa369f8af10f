// The stop and still-capture forms of the driver classes on the CMOS frame as step
// lists, numbered in the order of their tables (stop forms 1-15, still forms 1-14; 0:
// none, the base's). Each step runs whatever the one before answered, except where a
// form's register list stops at its first failing write.
//
// Model routines the forms call by role (step_body), which each model's driver
// supplies: storing the switch's index (kSetResolution), InitSensor or the sensor set-up
// that the start calls (kStartup), a set-up step (kSetupStep), the register-table steps
// (kTableStep, kTableStep2), CallExpoProcGain, the frame-timing step (SetFrameTiming1,
// SetFrameTiming2 or the model's own), IspEn with the negated entering-still argument
// (kIspEnNotOn) and the model's own still routine (kStillRoutine). Trigger and
// DdrFlush are the driver's own operations; WriteCmosRegister uses the model's write
// request.
#pragma once

#include <cstdint>

#include "models/frame/step_list.h"

namespace ostrel::models::cmos_a {

StepList StopForm(uint8_t form);
StepList StillForm(uint8_t form);

}  // namespace ostrel::models::cmos_a
