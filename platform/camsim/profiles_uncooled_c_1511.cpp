// Simulated camera 1511 ("SIM-M1511" on USB 3, "SIM-M1511-USB2"): the 1600 x 1100 bridge-triple
// sensor on chip id 0x425A, written from what the camera shows on the wire.
#include "camsim/facts_bridge_1600.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows[] = {Bridge1600({.key = "M1511", .pid = 0x1511, .twin_pid = 0x1512, .chip_id = 0x425A})};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledC1511, kRows)

}  // namespace camsim
