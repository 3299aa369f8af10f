// The open of the uncooled group-A cameras on the 4640 x 3506 sensor's first board that
// cooled classes share: chip id 0x1200 at register 0xFFFF, read at once and every 30 ms
// (the mismatch line for each wrong answer) until it matches or the private flag 0x80000
// is set; from 2000 ms on the long time-out line and 0x8007001F. No version word.
#pragma once

#include <cstdint>

#include "models/frame/open_form.h"

namespace ostrel::models::uncooled_a {

inline constexpr uint16_t kChipId1200 = 0x1200;

inline constexpr OpenForm kOpenUsb1200TwoSeconds{.chip_reg = 0xFFFF,
                                                 .first_wait_ms = 0,
                                                 .interval_ms = 30,
                                                 .limit_ms = 2000,
                                                 .result = OpenResult::kZero};

}  // namespace ostrel::models::uncooled_a
