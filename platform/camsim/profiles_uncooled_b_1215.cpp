// The simulated monochrome 4640 x 3506 camera without cooling on the third board's FPGA
// layout ("SIM-M1215" on USB 3 with its "-USB2" twin), written from what the camera
// shows on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// Sensor registers through the FPGA's two-step window; chip id 0x1200 at 0xFFFF, no
// version word; frame length 0x4000 / 0x4100 lines of the 0x4200 line length at 54
// MHz; the window at 0xA200 (width / 4) / 0xA400 with 20 rows sent after the picture;
// the 0x0A00 count gates the frames; a 20-byte trailer that holds nothing decoded. The
// long-exposure footer answers at 0xE200 and 0xE400 (0 here: the frame start moves by
// the mode's full offset).
constexpr Responder kFooters1215[] = {{Space::kRegister, 0xE200, ResponderKind::kConstant, 0},
                                      {Space::kRegister, 0xE400, ResponderKind::kConstant, 0}};
constexpr ModelFacts Board1215(ModelFacts f) {
  f.window = SensorWindow::kPair;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x1200;
  f.version_register = kNoRegister;
  f.width = 4640;
  f.height = 3506;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.window_registers.unit = 4;
  f.window_registers.rows_after = 20;
  f.pacing = {.line_clock_hz = 54000000,
              .frame_length_high = 0x4000,
              .frame_length_low = 0x4100,
              .line_period = 0x4200};
  f.trailer = {.length = 20};
  f.responders = kFooters1215;
  return f;
}

constexpr ModelFacts kRows[] = {
    Board1215({.key = "M1215", .pid = 0x1215, .twin_pid = 0x1216}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledB1215, kRows)

}  // namespace camsim
