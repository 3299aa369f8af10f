// Simulated cameras of the uncooled group A on the 0x12xx sensors ("SIM-M4002" on USB 3
// and its twin "SIM-M4002-USB2", and the same for M1233), written from what the cameras
// show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// Four bytes after each frame below version 0x0500 and from 0x1000, sixty in between;
// no counter or time stamp in them.
constexpr VersionTrailer kTrailers1252[] = {{0x0500, {.length = 60}}, {0x1000, {.length = 4}}};

// The colour sensors of the 0x12xx family: the id at 0xFFFF and the version word at
// 0xFEFF; the sensor behind the window (0x1000 | address >> 8, address << 8 | data); the
// stream switch 0x0A00 gates the frames (1 runs, 0 holds); frame length 0x4000 / 0x5000
// in lines of the 0x8000 line length at the row's line clock; four bytes after each
// frame, or the row's later trailers.
constexpr ModelFacts Sensor12xx(ModelFacts f) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.version_register = 0xFEFF;
  f.stream = {.gate = 0x0A00};
  f.pacing = {.line_clock_hz = f.pacing.line_clock_hz, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = {.length = 4};
  return f;
}

constexpr ModelFacts kRows[] = {
    // Ua20: chip id 0x1200, no camera window (the frame is the mode's: 2048 x 1080 while
    // the readout mode 0x2000 is 1), a line of L / 24 us.
    Sensor12xx({.key = "M4002",
                .pid = 0x4002,
                .twin_pid = 0x4003,
                .chip_id = 0x1200,
                .version = 0x0100,
                .width = 4000,
                .height = 3000,
                .window_registers = {.width = kNoRegister,
                                     .height = kNoRegister,
                                     .size_mode = 0x2000,
                                     .mode_sizes = {{{0, 0}, {2048, 1080}}}},
                .pacing = {.line_clock_hz = 24000000}}),
    // Ua25: chip id 0x1252 (the sensor's 0x1200 revision answers the same way), the window
    // at 0xA200 (width / 4) / 0xA400, the version word of the boards with the long
    // trailer, a line of L / 72 us.
    Sensor12xx({.key = "M1233",
                .pid = 0x1233,
                .twin_pid = 0x1234,
                .chip_id = 0x1252,
                .version = 0x0600,
                .width = 5200,
                .height = 3888,
                .window_registers = kWindowA200,
                .pacing = {.line_clock_hz = 72000000},
                .later_trailers = kTrailers1252}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledA1200, kRows)

}  // namespace camsim
