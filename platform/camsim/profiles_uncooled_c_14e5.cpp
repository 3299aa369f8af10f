// Simulated cameras 14E5 ("SIM-M14E5" on USB 3, "SIM-M14E5-USB2") and 13BD ("SIM-M13BD",
// "SIM-M13BD-USB2"): 1920 x 1200 sensors whose frame timing the FPGA generates, written
// from what the cameras show on the wire: the chip id at 0xFFFF (0x174A, 0x249B), the
// version word at 0xFEFF; the sensor's window in units of 4 pixels at 0xA200 and its
// height at 0xA400, the sample depth at 0x0200; 14E5's reduced readouts while 0x0600 is 1,
// which send that window divided by 1, 2 or 4 each way as the code at 0x0800 gives (bits
// 0-1 the columns' log2, 2-3 the rows'); frames at the fixed period once 0xEE00 is
// written; the I/O block's trigger registers; the 68-byte trailer with the counter and a
// tick count at 103.33 MHz (14E5) or 100 MHz (13BD).
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows[] = {
    {.key = "M14E5",
     .pid = 0x14E5,
     .twin_pid = 0x14E6,
     .chip_register = 0xFFFF,
     .chip_id = 0x174A,
     .version_register = 0xFEFF,
     .version = 0x0210,
     .width = 1920,
     .height = 1200,
     .window_registers = {.width = 0xA200, .height = 0xA400, .reduction_switch = 0x0600, .reduction = 0x0800},
     .trigger = kIoBlockTrigger,
     .trailer = Trailer68(103330000)},
    {.key = "M13BD",
     .pid = 0x13BD,
     .twin_pid = 0x13BE,
     .chip_register = 0xFFFF,
     .chip_id = 0x249B,
     .version_register = 0xFEFF,
     .version = 0x0105,
     .width = 1920,
     .height = 1200,
     .window_registers = kWindowA200,
     .trigger = kIoBlockTrigger,
     .trailer = Trailer68(100000000)},
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledC14e5, kRows)

}  // namespace camsim
