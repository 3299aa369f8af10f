// Simulated 3.1 MP cameras with the 16-bit-register sensor on the CCmos base, as they
// show on the wire: frames on endpoint 0x81; the sensor's 16-bit registers written by
// request 0x0B; no identity to read; frames once the run-state register 0x301A is
// written. No FPGA, no trigger input. The window is the sensor's edges (first and last
// column 0x3004/0x3008, row 0x3002/0x3006), read two of every n + 1 columns and rows at
// the odd increments n (0x30A2, 0x30A6).
//   MC310 (USB 2 twin D310), M3310 (twin 4310): 2048 x 1534; firmware from revision 3 on
//     (the device descriptor's 0x0100) sends one byte after each frame.
//   M3312 (twin 4312): the 1920 x 1080 crop, no byte after the frame; on a USB 2 port its
//     window ends four rows lower, and those rows follow the picture.
//   MB310: USB 2 only, frames of width x height bytes on endpoint 0x82 (2048 x 1536).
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
  f.window_registers = {.width = 0x3008,
                        .height = 0x3006,
                        .unit = 1,
                        .depth = kNoRegister,
                        .x_start = 0x3004,
                        .y_start = 0x3002,
                        .column_increment = 0x30A2,
                        .row_increment = 0x30A6};
  f.trailer = {.length = 1};
  return f;
}

constexpr ModelFacts Crop3312(ModelFacts f) {
  f.width = 1920;
  f.height = 1080;
  f.trailer = {};
  f.twin_rows_after = 4;
  return f;
}

constexpr ModelFacts OlderB310(ModelFacts f) {
  f.usb3 = false;
  f.frame_endpoint = 0x82;
  f.event_endpoint = 0x83;
  f.height = 1536;
  f.trailer = {};
  return f;
}

constexpr ModelFacts kRowsCmosBC310[] = {
    SensorC310({.key = "MC310", .pid = 0xC310, .twin_pid = 0xD310}),
    SensorC310({.key = "M3310", .pid = 0x3310, .twin_pid = 0x4310}),
    Crop3312(SensorC310({.key = "M3312", .pid = 0x3312, .twin_pid = 0x4312})),
    OlderB310(SensorC310({.key = "MB310", .pid = 0xB310})),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosBC310, kRowsCmosBC310)

}  // namespace camsim
