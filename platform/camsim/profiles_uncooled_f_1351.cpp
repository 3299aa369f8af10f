// Simulated cameras 1351 ("SIM-M1351") and 1353 ("SIM-M1353", colour) of the 4496 x 4496
// sensor with their USB 2 twins, as they show on the wire: the id 0x541A at 0xFFFF and the
// version word at 0xFEFF; the output size at 0xA200 (width / 4) / 0xA400, two-byte samples
// while 0x0200 is set, frames once 0xEE00 is written; the I/O block's trigger, strobe and
// sequencer registers; the 68-byte trailer with the counter and a 100 MHz tick count.
// Camera 1353's FPGA skips every other column and row of its 2240-line readout while 0x4300
// holds 1 (the size registers then count the readout before the skip).
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr WindowFacts kWindow1353{.width = 0xA200,
                                  .height = 0xA400,
                                  .half_height = 0x4300,
                                  .half_height_value = 1,
                                  .half_width_too = true};

constexpr ModelFacts kRows1351[] = {{.key = "M1351",
                                     .pid = 0x1351,
                                     .twin_pid = 0x1352,
                                     .chip_register = 0xFFFF,
                                     .chip_id = 0x541A,
                                     .version_register = 0xFEFF,
                                     .version = 0x0120,
                                     .width = 4496,
                                     .height = 4496,
                                     .window_registers = kWindowA200,
                                     .trigger = kIoBlockTrigger,
                                     .trailer = Trailer68(100000000)},
                                    {.key = "M1353",
                                     .pid = 0x1353,
                                     .twin_pid = 0x1354,
                                     .chip_register = 0xFFFF,
                                     .chip_id = 0x541A,
                                     .version_register = 0xFEFF,
                                     .version = 0x0120,
                                     .width = 4496,
                                     .height = 4496,
                                     .window_registers = kWindow1353,
                                     .trigger = kIoBlockTrigger,
                                     .trailer = Trailer68(100000000)}};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledF1351, kRows1351)

}  // namespace camsim
