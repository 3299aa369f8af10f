// Simulated 8 to 10 MP cameras A010, F010, F800, F900 and 1188 on the CCmos base, as they
// show on the wire: USB 2, frames on endpoint 2 (events on 3) once the start command 0x8A
// comes; the sensor's 16-bit registers with 16-bit values written by request 0x0B (filed
// in the register space); 0x2C in the first byte of the three-byte read of sensor register
// 0x0000; no FPGA, no version word, no trailer. The frame is the window the output size
// registers 0x034C / 0x034E give.
#include "camsim/model_facts.h"

namespace camsim {

namespace {

constexpr ModelFacts Sensor10MpCmos(ModelFacts f) {
  f.usb3 = false;
  f.frame_endpoint = 0x82;
  f.event_endpoint = 0x83;
  f.base = SensorBase::kCmos;
  f.sensor_space = Space::kSensor;
  f.chip_source = ChipIdSource::kSensor;
  f.chip_register = 0x0000;
  f.chip_id = 0x2C00;
  f.version_register = kNoRegister;
  f.stream = {.enable = kNoRegister, .start_command = true};
  f.window_registers = {.space = Space::kRegister, .width = 0x034C, .height = 0x034E, .unit = 1,
                        .depth = kNoRegister};
  return f;
}

constexpr ModelFacts kRowsCmosBA010[] = {
    Sensor10MpCmos({.key = "MA010", .pid = 0xA010, .width = 3584, .height = 2748}),
    Sensor10MpCmos({.key = "MF010", .pid = 0xF010, .width = 3584, .height = 2748}),
    Sensor10MpCmos({.key = "MF800", .pid = 0xF800, .width = 3264, .height = 2448}),
    Sensor10MpCmos({.key = "MF900", .pid = 0xF900, .width = 3488, .height = 2616}),
    Sensor10MpCmos({.key = "M1188", .pid = 0x1188, .width = 3584, .height = 2748}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosBA010, kRowsCmosBA010)

}  // namespace camsim
