// Simulated cameras 1491 ("SIM-M1491") and 1493 ("SIM-M1493", colour) of the 4496 x 4496
// sensor on the second FPGA map, with their USB 2 twins, as they show on the wire: the id
// 0x541A at 0xFF00 and the version word at 0xFE00; the output size at 0x0800 (width / 4) /
// 0x0900, two-byte samples while 0x0200 is set, frames once 0xEE00 is written; the I/O
// block's trigger, strobe and sequencer registers; the 68-byte trailer with the counter and a
// 100 MHz tick count. Camera 1493's FPGA skips every other column and row of its 2240-line
// readout while its second mode register 0x0E00 holds 1 (the size registers then count the
// readout before the skip).
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr WindowFacts kWindow1493{.half_height = 0x0E00, .half_height_value = 1, .half_width_too = true};

constexpr ModelFacts kRows1491[] = {{.key = "M1491",
                                     .pid = 0x1491,
                                     .twin_pid = 0x1492,
                                     .chip_register = 0xFF00,
                                     .chip_id = 0x541A,
                                     .version_register = 0xFE00,
                                     .version = 0x0210,
                                     .width = 4496,
                                     .height = 4496,
                                     .window_registers = kWindow0800,
                                     .trigger = kIoBlockTrigger,
                                     .trailer = Trailer68(100000000)},
                                    {.key = "M1493",
                                     .pid = 0x1493,
                                     .twin_pid = 0x1494,
                                     .chip_register = 0xFF00,
                                     .chip_id = 0x541A,
                                     .version_register = 0xFE00,
                                     .version = 0x0210,
                                     .width = 4496,
                                     .height = 4496,
                                     .window_registers = kWindow1493,
                                     .trigger = kIoBlockTrigger,
                                     .trailer = Trailer68(100000000)}};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledF1491, kRows1491)

}  // namespace camsim
