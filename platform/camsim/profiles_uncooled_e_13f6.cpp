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

// The exposure counted back from the frame's end with the shutter line at 0x3058-0x305A and
// the 0.3 dB gain at 0x30E8: its default 2 ms is 1769 lines less the shutter line 1482,
// of 348 ticks, at 100 % (code 0).
constexpr ExposureForm kExposure3058 =
    ShutterLineExposure(Space::kRegister, 0x0500, 0x0600, 0x0700, Space::kSonyI2c, 0x3058, 3, 0x30E8, 7, 0.3f);

constexpr ModelFacts kRows13f6[] = {WithExposure({.key = "M13F6",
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
                                     .trailer = Trailer68(100000000)},
                                    kExposure3058, (1769 - 1482) * 348)};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledE13f6, kRows13f6)

}  // namespace camsim
