// Simulated cameras 1361 ("SIM-M1361", monochrome, binning or skipping at its reduced
// readout) and 1363 ("SIM-M1363", colour with the camera-side processor), each with its
// "-USB2" twin: the 2448 x 2048 sensor of the 0x541A family, chip id at 0xFF00, the
// firmware word at 0xFE00, the 68-byte trailer with the counter and a 100 MHz tick count,
// triple lists, the output size at 0x0800 (width / 4) / 0x0900 in either readout; the
// processor's registers plain registers.
#include "camsim/facts_541a.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows1361[] = {
    Sensor541a({.key = "M1361", .pid = 0x1361, .twin_pid = 0x1362, .width = 2448, .height = 2048}),
    Sensor541a({.key = "M1363", .pid = 0x1363, .twin_pid = 0x1364, .width = 2448, .height = 2048}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledE1361, kRows1361)

}  // namespace camsim
