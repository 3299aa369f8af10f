// The opens of uncooled group-B boards that cooled cameras on the same boards share:
// the board without I/O lines that answers 0x230B, and the 3840 x 2160 camera's board
// (0x485A). Constant forms for the frame's open loop, so the rows of either group point
// at the same poll.
#pragma once

#include <cstdint>

#include "models/frame/open_form.h"
#include "models/common/chip_230b_open.h"

namespace ostrel::models::uncooled_b {

// The board without I/O lines answering 0x230B at 0xFFFF: a read 100 ms after the USB
// open and every 100 ms after it; a mismatch logs its line and waits a further 30 ms;
// the private flag 0x80000 takes any answer; from 2 s on the time-out line and
// 0x8007001F. A match answers 0 and reads no version word. The uncooled group-A board's
// open with its paced reads and without the version byte.
inline constexpr uint16_t kChipId230B = uncooled_a::kChipId230b;
inline constexpr OpenForm kOpenUsb230B = uncooled_a::OpenUsb230bPaced();

// The 3840 x 2160 board: the same poll for 0x485A at 0xFFFF without the further pause;
// after a match the byte of request 0x10 (the feature level) and the version word at
// 0xFEFF, whose read is the answer.
inline constexpr uint16_t kChipId485A = 0x485A;
inline constexpr OpenTailStep kOpen485ATail[] = {{.op = OpenTailOp::kRevisionByte},
                                                 {.op = OpenTailOp::kVersionWord, .reg = 0xFEFF}};
inline constexpr OpenForm kOpenUsb485A{.chip_reg = 0xFFFF, .tail = kOpen485ATail};

}  // namespace ostrel::models::uncooled_b
