// Simulated 14 MP USB 2 cameras A014, F014 and FC15 on the CCmos base, as they show on the
// wire: frames of width x height bytes on bulk IN endpoint 2 (events on 3); the sensor's
// 16-bit registers written by request 0x0B (they land in the register space) and read by
// request 0x0A (three bytes, the word in the first two), its chip id 0x2Exx at register
// 0x0000, read at every sensor start; frames once the run-state register 0x301A is
// written. Request 0x2E answers the board: 0 here, the first board (FC15 never asks).
// The frame is the output size the host programs in sensor registers 0x034C (columns)
// and 0x034E (rows); FC15's crops count four columns there beyond those it sends. No
// FPGA, no trailer, no trigger input.
//   MA014, MF014: 4096 x 3288.  MFC15: 1280 x 720 (its largest crop).
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts Sensor14MpUsb2(ModelFacts f) {
  f.usb3 = false;
  f.frame_endpoint = 0x82;
  f.event_endpoint = 0x83;
  f.base = SensorBase::kCmos;
  f.sensor_space = Space::kSensor;
  f.chip_source = ChipIdSource::kSensor;
  f.chip_register = 0x0000;
  f.chip_id = 0x2E01;
  f.version_register = kNoRegister;
  f.stream = {.enable = 0x301A};
  f.window_registers = {.width = 0x034C, .height = 0x034E, .unit = 1, .depth = kNoRegister};
  return f;
}

// FC15's output width carries four columns beyond those it sends (1284 for its 1280 x 720
// crops, 1104 for 1100 x 800, 1028 for 1024 x 768).
constexpr ModelFacts FourColumnsMore(ModelFacts f) {
  f.window_registers.extra_units = 4;
  return f;
}

constexpr ModelFacts kRowsCmosBA014[] = {
    Sensor14MpUsb2({.key = "MA014", .pid = 0xA014, .width = 4096, .height = 3288}),
    Sensor14MpUsb2({.key = "MF014", .pid = 0xF014, .width = 4096, .height = 3288}),
    FourColumnsMore(Sensor14MpUsb2({.key = "MFC15", .pid = 0xFC15, .width = 1280, .height = 720})),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosBA014, kRowsCmosBA014)

}  // namespace camsim
