// Simulated 3.1 MP cameras with the 16-bit-register sensor on the CCmos base, as they
// show on the wire: frames on endpoint 0x81 (bulk pipe 1, not the CCmos cameras' usual
// 2); the sensor's 16-bit registers written by request 0x0B; no identity to read; frames
// once the run-state register 0x301A is written. Firmware from revision 3 on (the device
// descriptor's 0x0100) sends one byte after each frame. No FPGA, no trigger input.
//   MC310 (USB 2 twin D310), M3310 (twin 4310): 2048 x 1534.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts SensorC310(ModelFacts f) {
  f.usb3 = true;
  f.frame_endpoint = 0x81;
  f.event_endpoint = 0x82;
  f.base = SensorBase::kCmos;
  f.sensor_space = Space::kSensor;
  f.chip_source = ChipIdSource::kNone;
  f.version_register = kNoRegister;
  f.width = 2048;
  f.height = 1534;
  f.stream = {.enable = 0x301A};
  f.window_registers = {.width = kNoRegister, .height = kNoRegister, .depth = kNoRegister};
  f.trailer = {.length = 1};
  return f;
}

constexpr ModelFacts kRowsCmosBC310[] = {
    SensorC310({.key = "MC310", .pid = 0xC310, .twin_pid = 0xD310}),
    SensorC310({.key = "M3310", .pid = 0x3310, .twin_pid = 0x4310}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosBC310, kRowsCmosBC310)

}  // namespace camsim
