// Simulated 5.1 MP cameras 1187 and F510 on the CCmos base (and 1236 on C2630, below), as they show on the wire: USB 2,
// frames on endpoint 2 (events on 3) once the start command 0x8A comes; the sensor's 8-bit
// registers with 16-bit values written by request 0x0B; no chip id, no FPGA, no version
// word; firmware revision 0x0100, which sends one byte after every frame. The frame is
// the window the host programs (column and row size less one at 0x04 and 0x03, every
// n-th column and row by the low bits of 0x23 and 0x22), at most 2592 x 1944.
#include "camsim/model_facts.h"

namespace camsim {

namespace {

constexpr ModelFacts Sensor5MpCmos(ModelFacts f) {
  f = UsbTwoCmosBridge(f);
  f.width = 2592;
  f.height = 1944;
  f.stream = {.enable = kNoRegister, .start_command = true};
  f.window_registers = {.width = 0x04, .height = 0x03, .unit = 1, .depth = kNoRegister, .size_minus_one = true,
                        .column_skip = 0x23, .row_skip = 0x22};
  f.trailer = {.length = 1};
  return f;
}

// Camera 1236: the same sensor behind the older C2630 interface chip (registers written by
// request 0x51), as camera 120F: 0x18 in the first byte of the three-byte read of sensor
// register 0x00, read at every sensor start; frames once the chip is told to start; no
// trailer.
constexpr ModelFacts kFacts1236 = {
    .key = "M1236",
    .pid = 0x1236,
    .usb3 = false,
    .base = SensorBase::kC2630,
    .sensor_space = Space::kSensor,
    .chip_source = ChipIdSource::kSensor,
    .chip_register = 0x0000,
    .chip_id = 0x1801,
    .version_register = kNoRegister,
    .width = 2592,
    .height = 1944,
    .stream = {.enable = kNoRegister, .start_command = true},
    .window_registers = {.width = kNoRegister, .height = kNoRegister, .depth = kNoRegister}};

constexpr ModelFacts kRowsCmosB1187[] = {
    Sensor5MpCmos({.key = "M1187", .pid = 0x1187}),
    Sensor5MpCmos({.key = "MF510", .pid = 0xF510}),
    kFacts1236,
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosB1187, kRowsCmosB1187)

}  // namespace camsim
