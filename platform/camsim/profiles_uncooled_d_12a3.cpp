// Simulated camera 12A3 ("SIM-M12A3" on USB 3, "SIM-M12A3-USB2"): a monochrome 1920 x 1200
// sensor whose line and frame timing the FPGA keeps, written from what the camera shows
// on the wire: the chip id 0x174A at 0xFFFF, the version word at 0xFEFF; the output
// window in units of 4 pixels at 0xA200 and its height at 0xA400, the sample depth at
// 0x0200; frames at the fixed period once 0xEE00 is written; the I/O block's trigger
// registers; the 68-byte trailer with the counter and a tick count at 103.33 MHz.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows[] = {
    {.key = "M12A3",
     .pid = 0x12A3,
     .twin_pid = 0x12A4,
     .chip_register = 0xFFFF,
     .chip_id = 0x174A,
     .version_register = 0xFEFF,
     .version = 0x0210,
     .width = 1920,
     .height = 1200,
     .window_registers = kWindowA200,
     .trigger = kIoBlockTrigger,
     .trailer = Trailer68(103330000)},
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledD12a3, kRows)

}  // namespace camsim
