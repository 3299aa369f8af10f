// Simulated camera of CModel1256 ("SIM-M1256" on USB 3 and its "-USB2" twin): the 0x1254
// sensor at its full width behind the FPGA window, written from what the camera shows on
// the wire.
#include "camsim/facts_12xx.h"

namespace camsim {
namespace {

// The full readout is 5280 x 3954; a line of L / 36 us. The camera answers 0x1254 at
// 0xFFFF and the version byte of request 0x10; it also holds a version word at 0xFEFF,
// which this camera's host never reads at open.
constexpr ModelFacts kRows[] = {
    Sensor12xxIsp({.key = "M1256", .pid = 0x1256, .twin_pid = 0x1257, .width = 5280, .height = 3954}, 0x1254,
                  36000000),
};

}  // namespace

CAMSIM_FACTS_FOLDER(OnboardIspCModel1256, kRows)

}  // namespace camsim
