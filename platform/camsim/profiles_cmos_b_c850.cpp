// Simulated 8.5 MP cameras C850 (USB 2 twin D850) and 3850 (twin 4850) on the CCmos base,
// as they show on the wire: frames of the output size the host programs (width at
// 0x034C, height at 0x034E; 3328 x 2548 at most) on endpoint 0x81 once the run-state
// register 0x301A is written (request 0x0B, the register space); no identity, no FPGA
// version; firmware revision 0x0100 (past revision 3) sends one byte after each frame. On
// a USB 2 port the window reads two rows more, which follow the picture.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts Sensor8mC850(ModelFacts f) {
  f.usb3 = true;
  f.frame_endpoint = 0x81;
  f.event_endpoint = 0x82;
  f.base = SensorBase::kCmos;
  f.sensor_space = Space::kSensor;
  f.chip_source = ChipIdSource::kNone;
  f.version_register = kNoRegister;
  f.width = 3328;
  f.height = 2548;
  f.stream = {.enable = 0x301A};
  f.window_registers = {.width = 0x034C, .height = 0x034E, .unit = 1, .depth = kNoRegister};
  f.trailer = {.length = 1};
  f.twin_rows_after = 2;
  return f;
}

constexpr ModelFacts kRowsCmosBC850[] = {
    Sensor8mC850({.key = "MC850", .pid = 0xC850, .twin_pid = 0xD850}),
    Sensor8mC850({.key = "M3850", .pid = 0x3850, .twin_pid = 0x4850}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosBC850, kRowsCmosBC850)

}  // namespace camsim
