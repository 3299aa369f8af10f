// Simulated camera 13F6 ("SIM-M13F6", colour, 2688 x 1520) with its USB 2 twin, as the
// camera shows it on the wire: the id 0x464A at 0xFF00, the capability byte (request 0x10)
// and the version word at 0xFE00; the sensor on its own I2C addresses from 0x3000
// (request 0x26); the output size at 0x0800 (width / 4) / 0x0900, two-byte samples while
// 0x0200 is set, frames at the fixed period once 0xEE00 is written; the I/O block's
// trigger, strobe and sequencer registers; the board thermometer on request 0x28; the
// 68-byte trailer with the counter and a 100 MHz tick count.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows13f6[] = {{.key = "M13F6",
                                     .pid = 0x13F6,
                                     .twin_pid = 0x13F7,
                                     .sensor_space = Space::kSonyI2c,
                                     .chip_register = 0xFF00,
                                     .chip_id = 0x464A,
                                     .version_register = 0xFE00,
                                     .version = 0x0120,
                                     .firmware = 57,
                                     .width = 2688,
                                     .height = 1520,
                                     .trigger = kIoBlockTrigger,
                                     .trailer = Trailer68(100000000)}};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledE13f6, kRows13f6)

}  // namespace camsim
