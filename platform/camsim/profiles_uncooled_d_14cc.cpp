// Simulated camera 14CC ("SIM-M14CC" on USB 3, "SIM-M14CC-USB2"): the 4096 x 3000
// monochrome sensor of the second register generation on chip id 0x304B, shown on the
// wire as camera 1522 (camsim/facts_304b.h): the id at 0xFF00 and the version word at
// 0xFE00; the output size at 0x0800 (width / 4) / 0x0900, two-byte samples while 0x0200
// is set and packed 12-bit pairs while 0xEF00 = 1 (every size the camera offers packs to
// a multiple of 16 bytes, so the driver's rounding reads exactly the frame); frames at the
// fixed period once 0xEE00 is written; the I/O block's trigger, strobe and sequencer
// registers; the 68-byte trailer with the counter and a 100 MHz tick count; the on-chip
// thermometer at 0x111E/0x111F.
#include "camsim/facts_304b.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows14cc[] = {
    Sensor304b({.key = "M14CC", .pid = 0x14CC, .twin_pid = 0x14CD}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledD14cc, kRows14cc)

}  // namespace camsim
