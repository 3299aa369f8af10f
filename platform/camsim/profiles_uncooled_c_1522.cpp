// Simulated camera 1522 ("SIM-M1522" on USB 3, "SIM-M1522-USB2"): the 4096 x 3000
// monochrome sensor on chip id 0x304B behind the FPGA's page window, written from what
// the camera shows on the wire: the id at 0xFF00 and the version word at 0xFE00 (no
// feature byte); the output size at 0x0800 (width / 4) / 0x0900, two-byte samples while
// 0x0200 is set and packed 12-bit pairs while 0xEF00 = 1; frames at the fixed period once
// 0xEE00 is written; the I/O block's trigger registers; the 68-byte trailer with the
// counter and a 100 MHz tick count; the on-chip thermometer at 0x111E/0x111F.
#include "camsim/facts_304b.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows[] = {
    Sensor304b({.key = "M1522", .pid = 0x1522, .twin_pid = 0x1523}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledC1522, kRows)

}  // namespace camsim
