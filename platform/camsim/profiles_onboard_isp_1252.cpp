// Simulated colour cameras with on-camera processing on the 0x12xx sensors ("SIM-M128D",
// "SIM-M1252" and "SIM-M1254" on USB 3, each with its "-USB2" twin, and M1252 on an older
// FPGA), written from what the cameras show on the wire.
#include "camsim/facts_12xx.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows[] = {
    // Oc26: the square 0x1254 sensor, a line of L / 36 us.
    Sensor12xxIsp({.key = "M128D", .pid = 0x128D, .twin_pid = 0x128E, .width = 3952, .height = 3952}, 0x1254,
                  36000000),
    // Oc27 and Oc29: the 0x1252 sensor of Ua25, a line of L / 72 us.
    Sensor12xxIsp({.key = "M1252", .pid = 0x1252, .twin_pid = 0x1253, .width = 4880, .height = 3720}, 0x1252,
                  72000000),
    Sensor12xxIsp({.key = "M1254", .pid = 0x1254, .twin_pid = 0x1255, .width = 5200, .height = 3888}, 0x1252,
                  72000000),
};

}  // namespace

CAMSIM_FACTS_FOLDER(OnboardIsp1252, kRows)

}  // namespace camsim
