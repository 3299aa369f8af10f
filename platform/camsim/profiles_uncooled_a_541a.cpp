// Simulated cameras of the uncooled group A on the sensor family whose identification
// register 0xFF00 reads 0x541A ("SIM-M14B2", "SIM-M14B6", "SIM-M14BA" on USB 3 and their
// "-USB2" twins), written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The on-chip thermometer: 0x1294 reads 10 T / 7.619 + 51.784 after the sensor's read
// pulse.
constexpr Responder kThermometer1294[] = {{Space::kRegister, 0x1294, ResponderKind::kTemperaturePortTwo}};

// The sensor behind the FPGA's page window (0x1000 + page, register << 8 | data) in bulk
// triple lists: the id at 0xFF00, the version word at 0xFE00; the output size at 0x0800
// (width / 4) / 0x0900 and the sample depth at 0x0200; the frame length lives in the
// sensor, so frames come at the fixed period once 0xEE00 is written; the I/O block's
// trigger registers (0xEC00 trigger mode, 0xEC03 frames per trigger, 0xEC0A the software
// pulse); a 68-byte trailer with the counter and a 100 MHz tick count.
constexpr ModelFacts Sensor541a(ModelFacts f) {
  f.chip_register = 0xFF00;
  f.chip_id = 0x541A;
  f.version_register = 0xFE00;
  f.version = 0x0110;
  f.firmware = 57;
  f.trigger = kIoBlockTrigger;
  f.trailer = Trailer68(100000000);
  f.responders = kThermometer1294;
  return f;
}

constexpr ModelFacts kRows[] = {
    // Ua16, Ua22, Ua26.
    Sensor541a({.key = "M14B2", .pid = 0x14B2, .twin_pid = 0x14B3, .width = 2448, .height = 2048}),
    Sensor541a({.key = "M14B6", .pid = 0x14B6, .twin_pid = 0x14B7, .width = 4096, .height = 3000}),
    Sensor541a({.key = "M14BA", .pid = 0x14BA, .twin_pid = 0x14BB, .width = 4496, .height = 4496}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledA541a, kRows)

}  // namespace camsim
