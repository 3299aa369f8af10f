// Simulated 10 MP cameras with the 16-bit-register sensor whose speed scales the pixel
// clock, on the CCmos base, as they show on the wire: frames on endpoint 0x81; the
// sensor's 16-bit registers written by request 0x0B; no identity to read; frames once
// the run-state register 0x301A is written. No FPGA, no trigger input. The frame is the
// output size the host programs (width at 0x034C, height at 0x034E), 3584 x 2746 at
// most; firmware from revision 3 on (the device descriptor's 0x0100) sends one byte
// after each frame.
//   M1148 (USB 2 twin 1149), MC010 (D010), M3010 (4010).
// Camera 1237 (below): the same sensor behind the older C2630 interface chip on USB 2, as
// camera 123B: interface-chip registers by request 0x51, the packet format by request
// 0x11, the legacy steps by request 0x01; the sensor's id 0x2C01 at register 0x3000 (read
// at every sensor start); frames once 0x301A is written; no trailer.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts Sensor1148(ModelFacts f) {
  f.usb3 = true;
  f.frame_endpoint = 0x81;
  f.event_endpoint = 0x82;
  f.base = SensorBase::kCmos;
  f.sensor_space = Space::kSensor;
  f.chip_source = ChipIdSource::kNone;
  f.version_register = kNoRegister;
  f.width = 3584;
  f.height = 2746;
  f.stream = {.enable = 0x301A};
  f.window_registers = {.width = 0x034C, .height = 0x034E, .unit = 1, .depth = kNoRegister};
  f.trailer = {.length = 1};
  return f;
}

constexpr ModelFacts kFacts1237 = {
    .key = "M1237",
    .pid = 0x1237,
    .usb3 = false,
    .base = SensorBase::kC2630,
    .sensor_space = Space::kSensor,
    .chip_source = ChipIdSource::kSensor,
    .chip_register = 0x3000,
    .chip_id = 0x2C01,
    .version_register = kNoRegister,
    .width = 3664,
    .height = 2748,
    .stream = {.enable = 0x301A},
    .window_registers = {.width = kNoRegister, .height = kNoRegister, .depth = kNoRegister}};

constexpr ModelFacts kRowsCmosB1148[] = {
    Sensor1148({.key = "M1148", .pid = 0x1148, .twin_pid = 0x1149}),
    Sensor1148({.key = "MC010", .pid = 0xC010, .twin_pid = 0xD010}),
    Sensor1148({.key = "M3010", .pid = 0x3010, .twin_pid = 0x4010}),
    kFacts1237,
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosB1148, kRowsCmosB1148)

}  // namespace camsim
