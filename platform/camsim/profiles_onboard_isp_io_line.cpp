// Simulated colour I/O-line cameras with on-camera processing on the 0x541A sensor family
// ("SIM-M14B0", "SIM-M14B4", "SIM-M14B8" on USB 3 and their "-USB2" twins): the mono
// cameras' facts (the firmware word at 0xFE00, no version byte, no 0xFEFF; the 68-byte
// trailer at every firmware word), the processor's registers 0xF200-0xFA00 plain
// registers.
#include "camsim/facts_541a.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows[] = {
    // Oc08, Oc25, Oc31.
    Sensor541a({.key = "M14B0", .pid = 0x14B0, .twin_pid = 0x14B1, .width = 2448, .height = 2048}),
    ProcessorBinned541a({.key = "M14B4", .pid = 0x14B4, .twin_pid = 0x14B5, .width = 4096, .height = 3000}),
    ProcessorBinned541a({.key = "M14B8", .pid = 0x14B8, .twin_pid = 0x14B9, .width = 4496, .height = 4496}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(OnboardIspIoLine, kRows)

}  // namespace camsim
