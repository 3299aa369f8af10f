// Simulated cameras of the uncooled group A on the 0x264A sensor ("SIM-M1174" on USB 3
// and its twin "SIM-M1174-USB2", and the same for M1172), written from what the cameras
// show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// Four bytes after each frame below version 0x0500 and from 0x1000, sixty in between;
// no counter or time stamp in them.
constexpr VersionTrailer kTrailers264a[] = {{0x0500, {.length = 60}}, {0x1000, {.length = 4}}};

// The monochrome sensor with chip id 0x264A: the id at 0xFFFF, the version word at
// 0xFEFF (0x0600: the boards with the readout-mode register and the long trailer) and a
// revision byte by request 0x10; the sensor behind the window (0x1000 + page,
// address << 8 | data); the window at 0xA200 (width / 4) / 0xA400; the frame count
// 0x0A00 gates the frames; frame length 0x4000 / 0x5000 in lines of 0x8000 clocks of
// 49.078 MHz.
constexpr ModelFacts Sensor264a(ModelFacts f) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x264A;
  f.version_register = 0xFEFF;
  f.version = 0x0600;
  f.firmware = 1;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.pacing = {.line_clock_hz = 49078000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = {.length = 4};
  f.later_trailers = kTrailers264a;
  return f;
}

constexpr ModelFacts kRows[] = {
    // Ua11, Ua14.
    Sensor264a({.key = "M1174", .pid = 0x1174, .twin_pid = 0x1175, .width = 2048, .height = 1536}),
    Sensor264a({.key = "M1172", .pid = 0x1172, .twin_pid = 0x1173, .width = 2448, .height = 2048}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledA264a, kRows)

}  // namespace camsim
