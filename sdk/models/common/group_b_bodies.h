// Bodies of the cooled group-B classes that group-A classes call: the open of the
// 0x1291 boards, and the trigger operations of the two sibling models that carry the
// third-board sensor of family A7 (their window, long-exposure and exposure steps are
// family A7's own bodies, reached through the caller's A7Caller).
#pragma once

#include <cstdint>

#include "models/frame/open_form.h"
#include "win/hresult.h"

namespace ostrel::models::cooled_a {
struct A7Caller;
}  // namespace ostrel::models::cooled_a

namespace ostrel::models::cooled_b {

// The chip id the 0x1291 boards answer at register 0xFFFF.
inline constexpr uint16_t kCoolBChipId = 0x1291;

// OpenUsbCoolB: a read of 0xFFFF 100 ms after the USB open and then every 130 ms (100 ms
// plus a 30 ms pause) until the id matches; more than 2000 ms gives up with the short
// time-out line and no mismatch line is written. After the match 0x0400 = 1 (its result
// not looked at), 100 ms, and 0; no version word is kept.
inline constexpr OpenTailStep kOpenUsbCoolBTail[] = {
    {.op = OpenTailOp::kWrite, .reg = 0x0400, .value = 1, .pause_ms = 100}};
inline constexpr OpenForm kOpenUsbCoolB{.chip_reg = 0xFFFF,
                                        .first_wait_ms = 100,
                                        .interval_ms = 100,
                                        .mismatch_pause_ms = 30,
                                        .limit_ms = 2000,
                                        .give_up = GiveUp::kMoreThan,
                                        .mismatch_line = false,
                                        .timeout_line = TimeoutLine::kShort,
                                        .tail = kOpenUsbCoolBTail,
                                        .result = OpenResult::kZero};

// The trigger of the monochrome sibling (TriggerFrames3) and of the colour sibling
// (TriggerFrames4), count n: 0 stops (stop table, gain, the stored window, which
// restarts video unless a trigger mode is set); 0xFFFF stops and then runs
// continuously; 1 takes one frame, through the long-exposure window and start above
// 5 s of exposure. Any other count is refused with E_INVALIDARG before anything is
// written. The colour form also answers a refused 0x0A00 = 0 before the single-frame
// list, which the monochrome form lets pass. Answers the first failed write or 0.
HRESULT TriggerFrames3(cooled_a::A7Caller& caller, uint16_t n);
HRESULT TriggerFrames4(cooled_a::A7Caller& caller, uint16_t n);

}  // namespace ostrel::models::cooled_b
