// Simulated camera 12D8 ("SIM-M12D8", colour, 2688 x 1520) with its USB 2 twin 0x12D9, as
// the camera shows it on the wire: the id 0x464A at 0xFFFF, the capability byte (request
// 0x10) and the version word at 0xFEFF; the sensor on its own I2C addresses from 0x3000
// (request 0x26); the output window in units of 4 pixels at 0xA200 and its height at
// 0xA400, two-byte samples while 0x0200 is set, frames at the fixed period once 0xEE00 is
// written; no frame memory and no sequencer; the line packing (0x5C00 / 0x5E00) as plain
// registers; the I/O block's trigger and strobe registers; the 68-byte trailer with the
// counter and a tick count at 103.846 MHz.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows12d8[] = {{.key = "M12D8",
                                     .pid = 0x12D8,
                                     .twin_pid = 0x12D9,
                                     .sensor_space = Space::kSonyI2c,
                                     .chip_register = 0xFFFF,
                                     .chip_id = 0x464A,
                                     .version_register = 0xFEFF,
                                     .version = 0x0120,
                                     .firmware = 57,
                                     .width = 2688,
                                     .height = 1520,
                                     .window_registers = kWindowA200,
                                     .trigger = kIoBlockTrigger,
                                     .trailer = Trailer68(103846000)}};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledF12d8, kRows12d8)

}  // namespace camsim
