// The simulated 4640 x 3506 cameras on the simpler uncooled board ("SIM-M1104",
// "SIM-M1102", "SIM-M1158" on USB 3 and their "-USB2" twins), written from what the
// cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The sensor's registers through the board's two-step window; the chip id 0x1200 at
// 0xFFFF and no version word; the frame count 0x0A00 gates the frames (0 holds, a count
// or 0xFFFF releases); frame length 0x4000 / 0x5000 in lines of the 0x8000 line length
// at 58.8929 MHz; the readout mode 0x2000 (0, 1, 2) sends the full, 2 x 2 or 3 x 3
// binned frame; four bytes after each frame, not decoded.
constexpr ModelFacts Board1104(ModelFacts f) {
  f.window = SensorWindow::kPair;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x1200;
  f.version_register = kNoRegister;
  f.width = 4640;
  f.height = 3506;
  f.stream = {.enable = kNoRegister, .gate = 0x0A00};
  f.window_registers.size_mode = 0x2000;
  f.window_registers.mode_sizes = {{{4640, 3506}, {2304, 1750}, {1536, 1168}}};
  f.pacing = {.line_clock_hz = 58892900,
              .frame_length_high = 0x4000,
              .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = {.length = 4};
  return f;
}

constexpr ModelFacts kRows[] = {
    Board1104({.key = "M1104", .pid = 0x1104, .twin_pid = 0x1105}),
    Board1104({.key = "M1102", .pid = 0x1102, .twin_pid = 0x1103}),
    Board1104({.key = "M1158", .pid = 0x1158, .twin_pid = 0x1159}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledB1104, kRows)

}  // namespace camsim
