// Simulated camera 12A7 ("SIM-M12A7" on USB 3, "SIM-M12A7-USB2"): the 0x249B 1920 x 1200
// sensor behind an FPGA that keeps the line and frame timing, written from what the
// camera shows on the wire: the chip id 0x249B at 0xFFFF, the version word at 0xFEFF
// (revision 1024 here; tests plug other revisions); the output window in units of 4
// pixels at 0xA200 and its height at 0xA400, the sample depth at 0x0200; frames at the
// fixed period once 0xEE00 is written; the I/O block's trigger registers; the 68-byte
// trailer with the counter and a tick count at 102.094 MHz, at 100 MHz from revision 1280.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr VersionTrailer kLater12A7[] = {{.from_version = 1280, .layout = Trailer68(100000000)}};

constexpr ModelFacts kRows[] = {
    {.key = "M12A7",
     .pid = 0x12A7,
     .twin_pid = 0x12A8,
     .chip_register = 0xFFFF,
     .chip_id = 0x249B,
     .version_register = 0xFEFF,
     .version = 0x0400,
     .width = 1920,
     .height = 1200,
     .window_registers = kWindowA200,
     .trigger = kIoBlockTrigger,
     .trailer = Trailer68(102094000),
     .later_trailers = kLater12A7},
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledD12a7, kRows)

}  // namespace camsim
