// Simulated 1.2 MP cameras with the 0x2402 sensor on the CCmos base, as they show on the
// wire: USB 2, frames on endpoint 0x82; the sensor's 16-bit registers written by request
// 0x0B and read by request 0x0A (three bytes, the word in the first two), its chip id
// 0x2402 at register 0x3000, read at the sensor start; the frame-flow request 0x22 (no
// data); frames once the run-state register 0x301A is written. The window registers
// (start and end columns and rows) are not decoded: tests give the frame geometry.
// No FPGA, no trailer, no trigger input.
//   M1002, M1004, M1003, MB133, MB134 (also 0xB136), MB135, MB121, MB124, MB123, MB122:
//   1280 x 960.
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
  f.window_registers = {.width = kNoRegister, .height = kNoRegister, .depth = kNoRegister};
  return f;
}

constexpr ModelFacts kRowsCmosB1002[] = {
    Sensor2402({.key = "M1002", .pid = 0x1002}),
    Sensor2402({.key = "M1004", .pid = 0x1004}),
    Sensor2402({.key = "M1003", .pid = 0x1003}),
    Sensor2402({.key = "MB133", .pid = 0xB133}),
    Sensor2402({.key = "MB134", .pid = 0xB134}),
    Sensor2402({.key = "MB135", .pid = 0xB135}),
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
