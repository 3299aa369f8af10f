// Simulated cameras 14EB ("SIM-M14EB" on USB 3, "SIM-M14EB-USB2") and 13B9 ("SIM-M13B9",
// "SIM-M13B9-USB2"): the 1920 x 1200 colour sensor behind a camera-side image processor
// with FPGA-timed frames, written from what the cameras show on the wire. 14EB: the chip
// id 0x174A at 0xFF00 and the version word at 0xFE00, the output width in units of 4 at
// 0x0800 and the height at 0x0900; 13B9: the chip id 0x249B at 0xFFFF, the version word
// at 0xFEFF, the window at 0xA200 / 0xA400. Both: two-byte samples while 0x0200 is 1,
// frames at the fixed period once 0xEE00 is written, the I/O block's trigger registers,
// the 68-byte trailer with the counter and a tick count at 103.33 MHz (14EB) or 100 MHz
// (13B9).
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows[] = {
    {.key = "M14EB",
     .pid = 0x14EB,
     .twin_pid = 0x14EC,
     .chip_register = 0xFF00,
     .chip_id = 0x174A,
     .version_register = 0xFE00,
     .version = 0x0210,
     .width = 1920,
     .height = 1200,
     .trigger = kIoBlockTrigger,
     .trailer = Trailer68(103330000)},
    {.key = "M13B9",
     .pid = 0x13B9,
     .twin_pid = 0x13BA,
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

CAMSIM_FACTS_FOLDER(UncooledC14eb, kRows)

}  // namespace camsim
