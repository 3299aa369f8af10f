// Simulated 5.1 MP cameras C510 (USB 2 twin D510) and 3510 (twin 4510) on the CCmos base,
// as they show on the wire: the sensor's 8-bit registers with 16-bit values written by
// request 0x0B; no chip id and no FPGA; frames on endpoint 0x81 once the start command
// 0x8A comes; firmware revision 0x0100, which sends one byte after every
// frame. The frame is the window the host programs (column and row size less one at 0x04
// and 0x03, every n-th column and row by the low bits of 0x23 and 0x22), at most
// 2560 x 1922.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts Sensor5MpUsb3(ModelFacts f) {
  f.usb3 = true;
  f.frame_endpoint = 0x81;
  f.event_endpoint = 0x82;
  f.base = SensorBase::kCmos;
  f.sensor_space = Space::kSensor;
  f.chip_source = ChipIdSource::kNone;
  f.version_register = kNoRegister;
  f.width = 2560;
  f.height = 1922;
  f.stream = {.enable = kNoRegister, .start_command = true};
  f.window_registers = {.width = 0x04, .height = 0x03, .unit = 1, .depth = kNoRegister, .size_minus_one = true,
                        .column_skip = 0x23, .row_skip = 0x22};
  f.trailer = {.length = 1};
  return f;
}

constexpr ModelFacts kRowsCmosBC510[] = {
    Sensor5MpUsb3({.key = "MC510", .pid = 0xC510, .twin_pid = 0xD510}),
    Sensor5MpUsb3({.key = "M3510", .pid = 0x3510, .twin_pid = 0x4510}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosBC510, kRowsCmosBC510)

}  // namespace camsim
