// The simulated 5440 x 3648 cameras on the first board of the window-register sensor
// ("SIM-M11A0", "SIM-M11A2", "SIM-M1112" on USB 3 and their "-USB2" twins), written
// from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The chip id 0x183A at 0xFFFF and the version word at 0xFEFF; the sensor behind the
// page window (0x1000 + page, address << 8 | data); the output window at 0xA200 (in
// units of 10 columns in the readout modes 0 and 1 of 0x2000, 6 in the 2 x 2 binned mode 2,
// 4 in the 3 x 3 binned mode 3; 1112 runs the speed-level cameras' three modes, whose
// binned 1 and 2 count 6 and 4) / 0xA400, the sample depth at 0x0200; the
// frame count 0x0A00 gates the frames (0 holds, a count or 0xFFFF releases); frame length
// 0x4000 / 0x5000 in lines of the 0x8000 line length at 48 MHz; four bytes after each
// frame, no counter or time stamp in them. The board thermometer answers request 0x28.
constexpr std::array<uint8_t, 4> kUnits11a0 = {10, 10, 6, 4};
constexpr std::array<uint8_t, 4> kUnits1112 = {10, 6, 4, 10};

constexpr ModelFacts Board11a0(ModelFacts f, std::array<uint8_t, 4> units = kUnits11a0) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x183A;
  f.version_register = 0xFEFF;
  f.version = 0x0100;
  f.width = 5440;
  f.height = 3648;
  f.stream = {.gate = 0x0A00};
  f.window_registers = {
      .width = 0xA200, .height = 0xA400, .unit = 10, .unit_mode = 0x2000, .units_by_mode = units};
  f.pacing = {.line_clock_hz = 48000000,
              .frame_length_high = 0x4000,
              .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = {.length = 4};
  return f;
}

constexpr ModelFacts kRows[] = {
    Board11a0({.key = "M11A0", .pid = 0x11A0, .twin_pid = 0x11A1}),
    Board11a0({.key = "M11A2", .pid = 0x11A2, .twin_pid = 0x11A3}),
    Board11a0({.key = "M1112", .pid = 0x1112, .twin_pid = 0x1113}, kUnits1112),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledB11a0, kRows)

}  // namespace camsim
