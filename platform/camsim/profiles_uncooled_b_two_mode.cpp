// Simulated two-mode cameras of the uncooled group B on the sensor with chip id 0x230A
// ("SIM-M11C2" on USB 3 and its twin "SIM-M11C2-USB2", "SIM-ME317" and
// "SIM-ME317-USB2"), written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The 1920 x 1200 sensor behind the camera's page registers (0x1000 + page, address <<
// 8 | data): the id at 0xFFFF and no version word; the frame count 0x0A00 gates the
// frames; the window at 0xA200 (width / 4) / 0xA400, 960 x 600 in the 2 x 2 mode; frame
// length 0x4000 / 0x5000 in lines of 0x8000 clocks; four bytes after each frame.
constexpr ModelFacts TwoMode230a(ModelFacts f, uint32_t line_clock_hz) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x230A;
  f.version_register = kNoRegister;
  f.width = 1920;
  f.height = 1200;
  f.stream = {.gate = 0x0A00};
  f.window_registers = {.width = 0xA200, .height = 0xA400, .unit = 4};
  f.pacing = {.line_clock_hz = line_clock_hz, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = {.length = 4};
  return f;
}

// E317 programs no window: the camera sends the whole frame of the mode 0x2000 selects
// (1920 x 1200, or 960 x 600 in the 2 x 2 mode 1).
constexpr ModelFacts WholeFrame230a(ModelFacts f, uint32_t line_clock_hz) {
  f = TwoMode230a(f, line_clock_hz);
  f.window_registers = {.width = kNoRegister,
                        .height = kNoRegister,
                        .size_mode = 0x2000,
                        .mode_sizes = {{{0, 0}, {960, 600}}}};
  return f;
}

constexpr ModelFacts kRows[] = {
    // 11C2 at 27.2 MHz, E317 at 147.7 MHz.
    TwoMode230a({.key = "M11C2", .pid = 0x11C2, .twin_pid = 0x11C3}, 27200000),
    WholeFrame230a({.key = "ME317", .pid = 0xE317, .twin_pid = 0xE217}, 147727273),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledBTwoMode, kRows)

}  // namespace camsim
