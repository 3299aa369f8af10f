// Simulated cameras of the uncooled group A ("SIM-M116E" on USB 3 and its twin
// "SIM-M116E-USB2", and so on), written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The 720 x 540 sensor with chip id 0x287A: the id at 0xFFFF and the version word at
// 0xFEFF; the sensor behind the window (0x1000 + page, address << 8 | data); the window
// at 0xA200 (width / 4) / 0xA400; the frame count 0x0A00 gates the frames (0 holds, a
// count or 0xFFFF releases); frame length 0x4000 / 0x5000 in lines of 0x8000 clocks of
// 74 MHz; four bytes after each frame, no counter or time stamp in them.
constexpr ModelFacts Sensor287a(ModelFacts f) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x287A;
  f.version_register = 0xFEFF;
  f.version = 0x0100;
  f.width = 720;
  f.height = 540;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.pacing = {.line_clock_hz = 74000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = {.length = 4};
  return f;
}

// The 1440 x 1080 sensor with chip id 0x273A: the 0x287A board's registers with the
// window width in units of 8 pixels, lines of 0x8000 clocks of 73.84 MHz, and the
// version byte of request 0x10.
constexpr ModelFacts Sensor273a(ModelFacts f) {
  f = Sensor287a(f);
  f.chip_id = 0x273A;
  f.firmware = 56;
  f.width = 1440;
  f.height = 1080;
  f.window_registers.unit = 8;
  f.pacing.line_clock_hz = 73840000;
  return f;
}

constexpr ModelFacts kRows[] = {
    // Ua02, Ua03, Ua29, Ua30.
    Sensor287a({.key = "M116E", .pid = 0x116E, .twin_pid = 0x116F}),
    Sensor287a({.key = "M1170", .pid = 0x1170, .twin_pid = 0x1171}),
    Sensor287a({.key = "M117E", .pid = 0x117E, .twin_pid = 0x117F}),
    Sensor287a({.key = "M1180", .pid = 0x1180, .twin_pid = 0x1181}),
    // Ua06.
    Sensor273a({.key = "M11CE", .pid = 0x11CE, .twin_pid = 0x11CF}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledA, kRows)

}  // namespace camsim
