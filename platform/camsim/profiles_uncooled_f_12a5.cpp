// Simulated camera 12A5 ("SIM-M12A5", colour, and "SIM-M12A5-USB2"): the 1920 x 1200 sensor
// behind an FPGA that counts the line and keeps the frame length, as it shows on the wire:
// the chip id 0x249B at 0xFFFF and the version word at 0xFEFF (0x0500 here, the first
// version that counts 50 ticks a microsecond and stamps at 100 MHz; tests plug others);
// the sensor's bytes through the write ports; the output window in units of 4 pixels at
// 0xA200 and its height at 0xA400, two-byte samples while 0x0200 is set; the frame length
// 0x4000 / 0x5000, the line length 0x8000, the ring 0xB600-0xBE00, the line packing
// 0x5C00 / 0x5E00 and the readout wait 0xEC28 (plain registers); frames once 0xEE00 is
// written; the I/O block's trigger, strobe and sequencer registers; the 68-byte trailer
// whose tick count runs at 102.094 MHz, 100 MHz from version 0x0500.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr VersionTrailer kLater12a5[] = {{.from_version = 0x0500, .layout = Trailer68(100000000)}};

constexpr ModelFacts kRows12a5[] = {
    {.key = "M12A5",
     .pid = 0x12A5,
     .twin_pid = 0x12A6,
     .chip_register = 0xFFFF,
     .chip_id = 0x249B,
     .version_register = 0xFEFF,
     .version = 0x0500,
     .width = 1920,
     .height = 1200,
     .window_registers = kWindowA200,
     .trigger = kIoBlockTrigger,
     .trailer = Trailer68(102094000),
     .later_trailers = kLater12a5},
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledF12a5, kRows12a5)

}  // namespace camsim
