// The FPGA-identity wait that the sensor start of several cameras runs before it touches
// the sensor: 0xFFFF read up to 30 times, 30 ms apart, without a mismatch line; the
// private flag 0x80000 accepts any answer. After the last miss the start gives up with
// the short time-out line under "InitSensor" (PollIdentity answers 0x8007001F).
#pragma once

#include "models/frame/open_form.h"

namespace ostrel::models::cmos_a {

inline constexpr OpenForm kFpgaIdentityWait30x30{.legacy_init = false,
                                                 .source = ChipSource::kFpgaIdentity,
                                                 .chip_reg = 0xFFFF,
                                                 .first_wait_ms = 0,
                                                 .interval_ms = 30,
                                                 .limit_ms = 0,
                                                 .max_tries = 30,
                                                 .private_flag = true,
                                                 .mismatch_line = false,
                                                 .timeout_line = TimeoutLine::kShort,
                                                 .tag = "InitSensor"};

}  // namespace ostrel::models::cmos_a
