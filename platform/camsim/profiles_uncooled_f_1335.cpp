// Simulated camera 1335 ("SIM-M1335" on USB 3, "SIM-M1335-USB2"): camera 12A7's 1920 x 1200
// sensor behind an FPGA that keeps the line and frame timing, whose tables arrive row by
// row, written from what the camera shows on the wire: the chip id 0x249B at 0xFFFF, the
// version word at 0xFEFF (revision 1024 here; tests plug other revisions); the output
// window in units of 4 pixels at 0xA200 and its height at 0xA400, the sample depth at
// 0x0200; frames at the fixed period once 0xEE00 is written; the I/O block's trigger
// registers; the 68-byte trailer with the counter and a tick count at 102.094 MHz (100 MHz
// from revision 1280).
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr VersionTrailer kLater1335[] = {{.from_version = 1280, .layout = Trailer68(100000000)}};

constexpr ModelFacts kRows1335[] = {
    {.key = "M1335",
     .pid = 0x1335,
     .twin_pid = 0x1336,
     .chip_register = 0xFFFF,
     .chip_id = 0x249B,
     .version_register = 0xFEFF,
     .version = 0x0400,
     .width = 1920,
     .height = 1200,
     .window_registers = kWindowA200,
     .trigger = kIoBlockTrigger,
     .trailer = Trailer68(102094000),
     .later_trailers = kLater1335},
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledF1335, kRows1335)

}  // namespace camsim
