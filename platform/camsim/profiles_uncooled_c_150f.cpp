// Simulated camera 150F ("SIM-M150F" on USB 3, "SIM-M150F-USB2"): the 1600 x 1100 sensor
// on chip id 0x432A behind the FPGA's page window, written from what the camera shows on
// the wire: the id at 0xFF00, the feature byte and the version word at 0xFE00; the output
// size at 0x0800 (width / 4) / 0x0900 and the sample depth at 0x0200; frames at the fixed
// period once 0xEE00 is written; the I/O block's trigger registers; the 68-byte trailer
// with the counter and a 100 MHz tick count; the on-chip thermometer at 0x128A/0x128B.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr Responder kThermometer128a[] = {{Space::kRegister, 0x128A, ResponderKind::kTemperatureChipLow},
                                          {Space::kRegister, 0x128B, ResponderKind::kTemperatureChipHigh}};

constexpr ModelFacts kRows[] = {
    {.key = "M150F",
     .pid = 0x150F,
     .twin_pid = 0x1510,
     .chip_register = 0xFF00,
     .chip_id = 0x432A,
     .version_register = 0xFE00,
     .version = 0x0120,
     .firmware = 57,
     .width = 1600,
     .height = 1100,
     .trigger = kIoBlockTrigger,
     .trailer = Trailer68(100000000),
     .responders = kThermometer128a},
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledC150f, kRows)

}  // namespace camsim
