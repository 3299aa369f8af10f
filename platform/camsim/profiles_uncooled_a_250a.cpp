// Simulated cameras of the uncooled group A on the 0x250A sensor ("SIM-M10A9" on USB 3
// and its twin "SIM-M10A9-USB2", and the same for M10A8 and M1201), written from what
// the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The sensor with chip id 0x250A: the id at 0xFFFF, the version word at 0xFEFF and a
// revision byte by request 0x10; the sensor behind the window (0x1000 + page,
// address << 8 | data); the window at 0xA200 (width / 8) / 0xA400; the frame count
// 0x0A00 gates the frames; frame length 0x4000 / 0x5000 in lines of 0x8000 clocks of
// 24.539 MHz; four bytes after each frame, no counter or time stamp in them.
constexpr ModelFacts Sensor250a(ModelFacts f) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x250A;
  f.version_register = 0xFEFF;
  f.version = 0x0600;
  f.firmware = 1;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.window_registers.unit = 8;
  f.pacing = {.line_clock_hz = 24539000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = {.length = 4};
  return f;
}

// The 4096 x 3000 board: lines of 49.4 MHz; from version 0x0500 the window width in
// units of 4 pixels and sixty trailer bytes, from 0x1000 four again.
constexpr VersionTrailer kTrailers4096[] = {{0x0500, {.length = 60}}, {0x1000, {.length = 4}}};
constexpr ModelFacts Sensor250a4096(ModelFacts f) {
  f = Sensor250a(f);
  f.width = 4096;
  f.height = 3000;
  f.window_registers.unit = 4;
  f.pacing.line_clock_hz = 49400000;
  f.later_trailers = kTrailers4096;
  return f;
}

constexpr ModelFacts kRows[] = {
    // Ua13, Ua15.
    Sensor250a({.key = "M10A9", .pid = 0x10A9, .twin_pid = 0x10AB, .width = 2448, .height = 2048}),
    Sensor250a({.key = "M10A8", .pid = 0x10A8, .twin_pid = 0x10AA, .width = 2448, .height = 2048}),
    // Ua21.
    Sensor250a4096({.key = "M1201", .pid = 0x1201, .twin_pid = 0x1202}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledA250a, kRows)

}  // namespace camsim
