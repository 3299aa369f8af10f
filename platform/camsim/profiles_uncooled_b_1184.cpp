// The simulated 4640 x 3506 cameras without cooling on the first board of this sensor
// ("SIM-M1184" monochrome and "SIM-M1182" colour on USB 3, each with its "-USB2"
// twin), written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// Sensor registers through the FPGA's two-step window; chip id 0x1200 at 0xFFFF, no
// version word; frame length 0x4000 / 0x5000 lines of the 0x8000 line length at 53.539
// MHz; the window at 0xA200 (width / 8; width / 6 in the binned modes 1 and 2 of 0x2000)
// / 0xA400 with 20 rows sent after the picture; the 0x0A00 count gates the frames; a
// 4-byte trailer whose first byte is the long-exposure footer (0 here: the frame start
// moves by the mode's full offset).
constexpr ModelFacts Board1184(ModelFacts f) {
  f.window = SensorWindow::kPair;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x1200;
  f.width = 4640;
  f.height = 3506;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.window_registers.unit = 8;
  f.window_registers.unit_mode = 0x2000;
  f.window_registers.units_by_mode = {8, 6, 6, 8};
  f.window_registers.rows_after = 20;
  f.pacing = {.line_clock_hz = 53539000,
              .frame_length_high = 0x4000,
              .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = {.length = 4};
  return f;
}

constexpr ModelFacts kRows[] = {
    Board1184({.key = "M1184", .pid = 0x1184, .twin_pid = 0x1185}),
    Board1184({.key = "M1182", .pid = 0x1182, .twin_pid = 0x1183}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledB1184, kRows)

}  // namespace camsim
