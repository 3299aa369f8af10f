// The simulated 5440 x 3648 cameras on the second board of the window-register sensor
// ("SIM-M11EC" and "SIM-M11E6" on USB 3 and their "-USB2" twins), written from what the
// cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The sensor behind the camera's page registers (0x1000 + page, address << 8 | data):
// the id 0x183C at 0xFFFF and no version word; the frame count 0x0A00 gates the frames
// (0 holds, n releases n frames, 0xFFFF runs); the window at 0xA200 (width / 4) /
// 0xA400, two-byte samples while 0x0200 is 1; frame length 0x4000 / 0x5000 in lines of
// the 0x8000 line length (`line_clock_hz` clocks a second); 20 bytes after each frame,
// not decoded; the board thermometer.
constexpr ModelFacts SecondBoard183c(ModelFacts f, uint32_t line_clock_hz) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x183C;
  f.version_register = kNoRegister;
  f.width = 5440;
  f.height = 3648;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.pacing = {.line_clock_hz = line_clock_hz, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = {.length = 20};
  return f;
}

constexpr ModelFacts kRows[] = {
    // 11EC counts 41 clocks a microsecond, 11E6 48.
    SecondBoard183c({.key = "M11EC", .pid = 0x11EC, .twin_pid = 0x11ED}, 41000000),
    SecondBoard183c({.key = "M11E6", .pid = 0x11E6, .twin_pid = 0x11E7}, 48000000),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledB11ec, kRows)

}  // namespace camsim
