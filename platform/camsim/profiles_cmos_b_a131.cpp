// Simulated 1.3 MP and VGA cameras with 8-bit sensor register addresses on the CCmos
// base, as they show on the wire: USB 2, frames on endpoint 0x82, width x height bytes,
// no trailer, no trigger input, no FPGA. A131, 6131 and F130 write their sensor by
// request 0x13 and read it by 0x12 and take request 0x0A out without data as the
// clocking choice; 6035 writes by 0x0B and reads by 0x0A (three bytes, the word first),
// its chip id 0x8243 at register 0x00. Frames go once legacy step 3 (or the start
// command) starts the camera. F130 sends the window programmed in its row and column
// sizes (0x03, 0x04), every second or fourth row and column of it while its read mode
// 0x20 holds 12 or 48; 6035 sends its whole frame, every second row and column while 0x20
// holds 0x1018. A131 and 6131 do not decode their window: tests give the frame geometry.
//   MA131, M6131, MF130: 1280 x 1024; M6035: 640 x 480.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts Sensor8BitAddress(ModelFacts f) {
  f.usb3 = false;
  f.frame_endpoint = 0x82;
  f.event_endpoint = 0x83;
  f.base = SensorBase::kCmos;
  f.sensor_space = Space::kSensor;
  f.version_register = kNoRegister;
  f.stream = {.enable = kNoRegister, .start_command = true};
  f.window_registers = {.width = kNoRegister, .height = kNoRegister, .depth = kNoRegister};
  return f;
}

// The cameras with their own sensor request codes.
constexpr ModelFacts OwnRequests(ModelFacts f) {
  f = Sensor8BitAddress(f);
  f.chip_source = ChipIdSource::kNone;
  f.width = 1280;
  f.height = 1024;
  f.cmos_read_request = 0x12;
  f.cmos_write_request = 0x13;
  f.clock_request = true;
  return f;
}

// F130's window in its row and column sizes, halved or quartered by its read mode.
constexpr ModelFacts ReadModeWindow(ModelFacts f) {
  f.window_registers = {.width = 0x04, .height = 0x03, .unit = 1, .depth = kNoRegister, .divisor_mode = 0x20,
                        .mode_divisors = {{{12, 2}, {48, 4}}}};
  return f;
}

// 6035's whole frame, halved by its read mode.
constexpr ModelFacts ReadModeHalved(ModelFacts f) {
  f.window_registers.divisor_mode = 0x20;
  f.window_registers.mode_divisors = {{{0x1018, 2}}};
  return f;
}

constexpr ModelFacts kRowsCmosBA131[] = {
    OwnRequests({.key = "MA131", .pid = 0xA131}),
    OwnRequests({.key = "M6131", .pid = 0x6131}),
    ReadModeWindow(OwnRequests({.key = "MF130", .pid = 0xF130})),
    ReadModeHalved(Sensor8BitAddress({.key = "M6035",
                                      .pid = 0x6035,
                                      .chip_source = ChipIdSource::kSensor,
                                      .chip_register = 0x00,
                                      .chip_id = 0x8243,
                                      .width = 640,
                                      .height = 480})),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosBA131, kRowsCmosBA131)

}  // namespace camsim
