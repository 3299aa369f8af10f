// Simulated cameras of the uncooled group A on the sensor with chip id 0x230B
// ("SIM-M1144" on USB 3 and its twin "SIM-M1144-USB2", and so on; "SIM-M136E" on USB 2
// only), written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The 1920 x 1200 sensor behind the camera's window (0x1000 + page, address << 8 |
// data): the id at 0xFFFF, the version word at 0xFEFF; the frame count 0x0A00 gates the
// frames; frame length 0x4000 / 0x5000 in lines of 0x8000 clocks of 49.7 MHz. The rows
// show old firmware (version byte 0): four bytes after each frame and no leading word.
constexpr ModelFacts SensorWindow230b(ModelFacts f) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x230B;
  f.version_register = 0xFEFF;
  f.version = 0x0100;
  f.firmware = 0;
  f.width = 1920;
  f.height = 1200;
  f.stream = {.gate = 0x0A00};
  f.window_registers = {.width = 0xA200, .height = 0xA400, .unit = 1};
  f.pacing = {.line_clock_hz = 49700000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = {.length = 4};
  return f;
}

// Ua10's board: the whole frame always (no FPGA window), a clock of 49.33 MHz on the
// boards of version 0x02xx.
constexpr ModelFacts FixedFrame230b(ModelFacts f) {
  f = SensorWindow230b(f);
  f.version = 0x0200;
  f.window_registers = {.width = kNoRegister, .height = kNoRegister};
  f.pacing.line_clock_hz = 49330000;
  return f;
}

// The 3072 x 2048 sensor on its own I2C addresses (request 0x26): the id at 0xFFFF, the
// version word at 0xFEFF and the version byte; the window at 0xA200 (width / 4) /
// 0xA400; 0x0A00 gates the frames; lines of 0x8000 clocks of 43.2 MHz; a 68-byte
// trailer with the counter and a 100 MHz tick count. The focus motor stands at position
// 50 (0xBE00 = 50 x 32) with sense 1 (0xCA00); the board thermometer answers request
// 0x28.
constexpr Responder kFocusUa18[] = {{Space::kRegister, 0xBE00, ResponderKind::kConstant, 0x0640},
                                    {Space::kRegister, 0xCA00, ResponderKind::kConstant, 1}};
constexpr ModelFacts I2c230b(ModelFacts f) {
  f.usb3 = false;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x230B;
  f.version_register = 0xFEFF;
  f.version = 0x0100;
  f.firmware = 1;
  f.width = 3072;
  f.height = 2048;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.pacing = {.line_clock_hz = 43200000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = Trailer68(100000000);
  f.responders = kFocusUa18;
  return f;
}

constexpr ModelFacts kRows[] = {
    // Ua07, Ua10, Ua31, Ua33.
    SensorWindow230b({.key = "M1144", .pid = 0x1144, .twin_pid = 0x1145}),
    FixedFrame230b({.key = "M4006", .pid = 0x4006, .twin_pid = 0x4007}),
    SensorWindow230b({.key = "M1152", .pid = 0x1152, .twin_pid = 0x1153}),
    SensorWindow230b({.key = "M1154", .pid = 0x1154, .twin_pid = 0x1155}),
    // Ua18.
    I2c230b({.key = "M136E", .pid = 0x136E}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledA230b, kRows)

}  // namespace camsim
