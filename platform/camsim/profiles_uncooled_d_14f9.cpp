// Simulated camera 14F9 ("SIM-M14F9" on USB 3, "SIM-M14F9-USB2"): the 3536 x 3536 colour
// sensor on chip id 0x676C whose 16-bit registers take direct bulk triples, as the camera
// shows it on the wire: the id at 0xFF00, the firmware byte (request 0x10) and the version
// word at 0xFE00; the output size at 0x0800 (width / 4) / 0x0900, two-byte samples while
// 0x0200 is set; the FPGA's frame timing (0x0500 / 0x0600 frame, 0x0700 line) taken as
// written, frames at the fixed period once 0xEE00 is written; the I/O block's trigger,
// strobe and sequencer registers; the 68-byte trailer with the counter and a 100 MHz tick
// count.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows14f9[] = {
    WithExposure({.key = "M14F9",
     .pid = 0x14F9,
     .twin_pid = 0x14FA,
     .chip_register = 0xFF00,
     .chip_id = 0x676C,
     .version_register = 0xFE00,
     .version = 0x0110,
     .firmware = 57,
     .width = 3536,
     .height = 3536,
     .trigger = kIoBlockTrigger,
     .trailer = Trailer68(100000000)}, FamilyAExposure(0x3070, 7), 1059 * 680),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledD14f9, kRows14f9)

}  // namespace camsim
