// Simulated 1.2 MP cameras with the 0x2402 sensor on the CCmos base, as they show on the
// wire: USB 2, frames on endpoint 0x82; the sensor's 16-bit registers written by request
// 0x0B and read by request 0x0A (three bytes, the word in the first two), its chip id
// 0x2402 at register 0x3000, read at the sensor start; the frame-flow request 0x22 (no
// data); frames once the run-state register 0x301A is written. The window is the
// sensor's edges: first and last column at 0x3004 and 0x3008, first and last row at
// 0x3002 and 0x3006; the readout mode 0x3032 = 2 sends two of every four columns and
// rows of it (2 x 2).
// No FPGA, no trailer. The members with a trigger input hold the frames while the last
// flow request carried 0 and let them go after 1 (the host holds the flow again after
// each triggered frame); the others send 0 always and stream.
//   M1002, M1004, M1003, MB133, MB134 (also 0xB136), MB135 (with the trigger input),
//   MB121, MB124, MB123, MB122: 1280 x 960.
//   MF132, M6122: the same sensor with a table-driven start; their frames are width x
//   height bytes as well.
//   M6121: the same sensor in an older shape: its id is not read, and request 0x0A out
//   without data chooses its clock.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts Sensor2402(ModelFacts f) {
  f.usb3 = false;
  f.frame_endpoint = 0x82;
  f.event_endpoint = 0x83;
  f.base = SensorBase::kCmos;
  f.sensor_space = Space::kSensor;
  f.chip_source = ChipIdSource::kSensor;
  f.chip_register = 0x3000;
  f.chip_id = 0x2402;
  f.version_register = kNoRegister;
  f.width = 1280;
  f.height = 960;
  f.stream = {.enable = 0x301A};
  f.window_registers = {.width = 0x3008, .height = 0x3006, .unit = 1, .depth = kNoRegister,
                        .half_height = 0x3032, .half_height_value = 2, .half_width_too = true, .half_in_pairs = true,
                        .x_start = 0x3004, .y_start = 0x3002};
  return f;
}

constexpr ModelFacts Triggered2402(ModelFacts f) {
  f = Sensor2402(f);
  f.stream.flow_request = 0x22;
  return f;
}

constexpr ModelFacts kRowsCmosB1002[] = {
    Triggered2402({.key = "M1002", .pid = 0x1002}),
    Triggered2402({.key = "M1004", .pid = 0x1004}),
    Triggered2402({.key = "M1003", .pid = 0x1003}),
    Triggered2402({.key = "MB133", .pid = 0xB133}),
    Triggered2402({.key = "MB134", .pid = 0xB134}),
    Triggered2402({.key = "MB135", .pid = 0xB135}),
    Sensor2402({.key = "MB121", .pid = 0xB121}),
    Sensor2402({.key = "MB124", .pid = 0xB124}),
    Sensor2402({.key = "MB123", .pid = 0xB123}),
    Sensor2402({.key = "MB122", .pid = 0xB122}),
    Sensor2402({.key = "MF132", .pid = 0xF132}),
    Sensor2402({.key = "M6122", .pid = 0x6122}),
    [] {
      ModelFacts f = Sensor2402({.key = "M6121", .pid = 0x6121});
      f.chip_source = ChipIdSource::kNone;
      f.clock_request = true;
      return f;
    }(),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosB1002, kRowsCmosB1002)

}  // namespace camsim
