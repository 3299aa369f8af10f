// Simulated camera 12DA ("SIM-M12DA" on USB 3, "SIM-M12DA-USB2"): a colour 1920 x 1080
// sensor behind an FPGA that keeps the frame length and the line length in its own
// registers, written from what the camera shows on the wire: the chip id 0x462A at 0xFFFF,
// the capability byte by request 0x10, the version word at 0xFEFF; the sensor's bytes
// through the windows 0x1002-0x1006; the output window in units of 4 pixels at 0xA200 and
// its height at 0xA400, the sample depth at 0x0200; frames at the fixed period once 0xEE00
// is written; the I/O block's trigger registers; the 68-byte trailer with the counter and
// a tick count at 101.25 MHz.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows12DA[] = {
    {.key = "M12DA",
     .pid = 0x12DA,
     .twin_pid = 0x12DB,
     .chip_register = 0xFFFF,
     .chip_id = 0x462A,
     .version_register = 0xFEFF,
     .version = 0x0400,
     .firmware = 60,
     .width = 1920,
     .height = 1080,
     .window_registers = kWindowA200,
     .trigger = kIoBlockTrigger,
     .trailer = Trailer68(101250000)},
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledF12da, kRows12DA)

}  // namespace camsim
