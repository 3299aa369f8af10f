// Simulated camera 1522 ("SIM-M1522" on USB 3, "SIM-M1522-USB2"): the 4096 x 3000
// monochrome sensor on chip id 0x304B behind the FPGA's page window, written from what
// the camera shows on the wire: the id at 0xFF00 and the version word at 0xFE00 (no
// feature byte); the output size at 0x0800 (width / 4) / 0x0900, two-byte samples while
// 0x0200 is set and packed 12-bit pairs while 0xEF00 = 1; frames at the fixed period once
// 0xEE00 is written; the I/O block's trigger registers; the 68-byte trailer with the
// counter and a 100 MHz tick count; the on-chip thermometer at 0x111E/0x111F.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr Responder kThermometer111e[] = {{Space::kRegister, 0x111E, ResponderKind::kTemperatureChipLow},
                                          {Space::kRegister, 0x111F, ResponderKind::kTemperatureChipHigh}};

constexpr ModelFacts kRows[] = {
    {.key = "M1522",
     .pid = 0x1522,
     .twin_pid = 0x1523,
     .chip_register = 0xFF00,
     .chip_id = 0x304B,
     .version_register = 0xFE00,
     .version = 0x0110,
     .width = 4096,
     .height = 3000,
     .window_registers = {.packed = 0xEF00},
     .trigger = kIoBlockTrigger,
     .trailer = Trailer68(100000000),
     .responders = kThermometer111e},
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledC1522, kRows)

}  // namespace camsim
