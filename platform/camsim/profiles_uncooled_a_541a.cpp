// Simulated cameras of the uncooled group A on the sensor family whose identification
// register 0xFF00 reads 0x541A ("SIM-M14B2", "SIM-M14B6", "SIM-M14BA" on USB 3 and their
// "-USB2" twins), written from what the cameras show on the wire.
#include "camsim/facts_541a.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows[] = {
    // Ua16, Ua22, Ua26.
    Sensor541a({.key = "M14B2", .pid = 0x14B2, .twin_pid = 0x14B3, .width = 2448, .height = 2048}),
    Sensor541a({.key = "M14B6", .pid = 0x14B6, .twin_pid = 0x14B7, .width = 4096, .height = 3000}),
    Sensor541a({.key = "M14BA", .pid = 0x14BA, .twin_pid = 0x14BB, .width = 4496, .height = 4496}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledA541a, kRows)

}  // namespace camsim
