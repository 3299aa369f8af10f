// The simulated colour 1920 x 1200 camera that streams continuously on the sensor with
// chip id 0x230A ("SIM-M1156" on USB 3 and its twin "SIM-M1156-USB2"), written from
// what the camera shows on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The sensor behind the camera's page registers (0x1000 + page, address << 8 | data):
// the id at 0xFFFF and no version word; the frame count 0x0A00 gates the frames (0
// holds, 0xFFFF runs); no window registers, so the camera sends the full 1920 x 1200
// frame, 2 x 2 binned while the readout mode 0x2000 is 1; frame length 0x4000 / 0x5000 in lines of the 0x8000 line length at 147.7 MHz;
// four bytes after each frame, not decoded; no trigger input.
constexpr ModelFacts Continuous230a(ModelFacts f) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x230A;
  f.version_register = kNoRegister;
  f.width = 1920;
  f.height = 1200;
  f.stream = {.gate = 0x0A00};
  f.window_registers = {.width = kNoRegister, .height = kNoRegister, .binning = 0x2000};
  f.pacing = {.line_clock_hz = 147727273, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = {.length = 4};
  return f;
}

constexpr ModelFacts kRows[] = {
    Continuous230a({.key = "M1156", .pid = 0x1156, .twin_pid = 0x1157}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledB1156, kRows)

}  // namespace camsim
