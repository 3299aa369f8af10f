// Simulated cameras 134D and 134F ("SIM-M134D", "SIM-M134F" on USB 3 and their "-USB2"
// twins): the 5312 x 4592 sensor of the 0x541A family, chip id at 0xFF00, the firmware
// word at 0xFE00, the 68-byte trailer, triple lists and the three readouts; the colour
// camera's processor registers plain registers.
#include "camsim/facts_541a.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows134D[] = {
    Sensor541a({.key = "M134D", .pid = 0x134D, .twin_pid = 0x134E, .width = 5312, .height = 4592}),
    ProcessorBinned541a({.key = "M134F", .pid = 0x134F, .twin_pid = 0x1350, .width = 5312, .height = 4592}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledD134d, kRows134D)

}  // namespace camsim
