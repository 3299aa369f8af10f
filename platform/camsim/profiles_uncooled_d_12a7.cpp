// Simulated cameras 12A7 ("SIM-M12A7" on USB 3, "SIM-M12A7-USB2"), 12A1 ("SIM-M12A1",
// "SIM-M12A1-USB2") and 14E1 ("SIM-M14E1", "SIM-M14E1-USB2"): 1920 x 1200 sensors behind an FPGA that keeps the line and frame
// timing, written from what the cameras show on the wire: the chip id at 0xFFFF (0x249B
// on 12A7, 0x174A on 12A1), the version word at 0xFEFF (revision 1024 here; tests plug
// other revisions); the output window in units of 4 pixels at 0xA200 and its height at
// 0xA400, the sample depth at 0x0200; frames at the fixed period once 0xEE00 is written;
// the I/O block's trigger registers; the 68-byte trailer with the counter and a tick count
// at 102.094 MHz on 12A7 (100 MHz from revision 1280), 103.33 MHz on 12A1 and 14E1. 14E1
// answers its chip id 0x174A at 0xFF00 and its version word at 0xFE00, takes bridge
// triples and keeps its window at 0x0800 / 0x0900.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr VersionTrailer kLater12A7[] = {{.from_version = 1280, .layout = Trailer68(100000000)}};

constexpr ModelFacts Camera12A7(ModelFacts f) {
  f.chip_register = 0xFFFF;
  f.version_register = 0xFEFF;
  f.version = 0x0400;
  f.width = 1920;
  f.height = 1200;
  f.window_registers = kWindowA200;
  f.trigger = kIoBlockTrigger;
  return f;
}

constexpr ModelFacts kRows[] = {
    Camera12A7({.key = "M12A7",
                .pid = 0x12A7,
                .twin_pid = 0x12A8,
                .chip_id = 0x249B,
                .trailer = Trailer68(102094000),
                .later_trailers = kLater12A7}),
    Camera12A7({.key = "M12A1", .pid = 0x12A1, .twin_pid = 0x12A2, .chip_id = 0x174A, .trailer = Trailer68(103330000)}),
    {.key = "M14E1",
     .pid = 0x14E1,
     .twin_pid = 0x14E2,
     .chip_register = 0xFF00,
     .chip_id = 0x174A,
     .version_register = 0xFE00,
     .version = 0x0400,
     .width = 1920,
     .height = 1200,
     .trigger = kIoBlockTrigger,
     .trailer = Trailer68(103330000)},
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledD12a7, kRows)

}  // namespace camsim
