// Simulated cameras of the 1600 x 1100 sensor family of the uncooled group D ("SIM-M148F",
// "SIM-M1402", "SIM-M148D", "SIM-M1404" and their "-USB2" twins): the sensor behind the
// FPGA's page window on chip id 0x432A, written from what the cameras show on the wire.
// 148F and 148D carry an FPGA of version 0x0802 (line blocks counted over the frame), 1402
// and 1404 one of 0x0300.
// 1402's output width word carries one unit (four pixels) more than the width it sends.
#include "camsim/facts_bridge_1600.h"

namespace camsim {
namespace {

constexpr ModelFacts Family148f(ModelFacts f, uint16_t version) {
  f = Bridge1600(f);
  f.version = version;
  return f;
}

constexpr ModelFacts Family1402(ModelFacts f) {
  f = Family148f(f, 0x0300);
  f.window_registers.extra_units = 1;
  return f;
}

constexpr ModelFacts kRows[] = {
    Family148f({.key = "M148F", .pid = 0x148F, .twin_pid = 0x1490, .chip_id = 0x432A}, 0x0802),
    Family1402({.key = "M1402", .pid = 0x1402, .twin_pid = 0x1403, .chip_id = 0x432A}),
    Family148f({.key = "M148D", .pid = 0x148D, .twin_pid = 0x148E, .chip_id = 0x432A}, 0x0802),
    Family148f({.key = "M1404", .pid = 0x1404, .twin_pid = 0x1405, .chip_id = 0x432A}, 0x0300),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledD148f, kRows)

}  // namespace camsim
