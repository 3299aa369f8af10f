// Camera 1335 (CPid1335, product ids 0x1335 and its USB 2 twin 0x1336): camera 12A7's
// 0x249B 1920 x 1200 sensor with the same open, clocks, members, exposure, gain, bandwidth
// and frame memory, whose start table, window, trigger-mode and sequencer rows go to the
// camera row by row (one WriteRegister per row, a pause row as a host sleep) instead of as
// bulk requests. It is camera 12A7's class over its own row: the write form, its start
// (the kept trigger source's write not looked at) and its start-up (the black level's
// first row 0x5800) are the row's.
#pragma once

#include <span>

#include "models/frame/step_list.h"
#include "models/common/model_12a7.h"

namespace ostrel::models::uncooled_d {

using CPid1335 = CPid12A7;
const Row12A7& RowCPid1335();  // records 805-806

// The start-up and the start after it, as the row carries them.
std::span<const Step> StartUpSteps1335();
std::span<const Step> StartSteps1335();

}  // namespace ostrel::models::uncooled_d
