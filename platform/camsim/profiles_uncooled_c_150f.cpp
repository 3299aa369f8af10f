// Simulated camera 150F ("SIM-M150F" on USB 3, "SIM-M150F-USB2"): the 1600 x 1100 bridge-triple
// sensor on chip id 0x432A, written from what the camera shows on the wire.
#include "camsim/facts_bridge_1600.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows[] = {Bridge1600({.key = "M150F", .pid = 0x150F, .twin_pid = 0x1510, .chip_id = 0x432A})};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledC150f, kRows)

}  // namespace camsim
