// The stop forms of this group's models as step lists, by the number a frame row names
// (1-11; 0: none, the base's).
//
// Forms 9 and 10 call the model's trigger-count write (kTriggerCount with 0: register
// 0x0A00 = 0, then, when that succeeded, 0x0A00 = n), which those models' drivers
// supply.
#pragma once

#include <cstdint>

#include "models/frame/step_list.h"

namespace ostrel::models::uncooled_c {

StepList StopForm(uint8_t form);

}  // namespace ostrel::models::uncooled_c
