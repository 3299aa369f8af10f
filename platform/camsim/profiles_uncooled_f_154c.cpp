// Simulated camera 154C ("SIM-M154C" on USB 3, "SIM-M154C-USB2"): the 6224 x 4168 sensor
// behind the register-triple FPGA, as it shows on the wire: the chip id 0x1291 at 0xFF00
// and the capability byte by request 0x10 after the match (no version word at open); the
// sensor's bytes through the write ports 0x1000-0x100A in triple requests 0x22, the
// readout mode 0x0400; the output window in units of 4 pixels at 0x0800 and its height at
// 0x0900, two-byte samples while 0x0200 is set; frames once 0xEE00 is written, held while
// the run register 0x0100 is 0 in video mode; the frame paced by its length in lines
// (0x0500 high, 0x0600 low) times the line length at 0x0700 in 72 MHz clocks; the frame
// memory's ring and packing, the I/O block's trigger registers with the trigger mix at
// 0xEC29, burst count 0xEC03 and the sequencer at 0xEC40-0xEC52; the 68-byte footer with
// the counter and a tick count at 104.727 MHz.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows154c[] = {
    {.key = "M154C",
     .pid = 0x154C,
     .twin_pid = 0x154D,
     .chip_register = 0xFF00,
     .chip_id = 0x1291,
     .version_register = kNoRegister,
     .firmware = 60,
     .width = 6224,
     .height = 4168,
     .stream = {.gate = 0x0100},
     .trigger = kIoBlockTrigger,
     .pacing = {.line_clock_hz = 72000000},
     .trailer = Trailer68(104727000)},
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledF154c, kRows154c)

}  // namespace camsim
