// Simulated cameras of the uncooled group A on the 5440 x 3648 sensor with chip id 0x183A
// ("SIM-M14FB" on USB 3 and its twin "SIM-M14FB-USB2", and the same for M11DE, M1110
// and M114E), written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The chip id at 0xFFFF and the version word at 0xFEFF; the sensor behind the window
// (0x1000 + page, address << 8 | data); the window at 0xA200 (width / 4) / 0xA400; the
// frame count 0x0A00 gates the frames (0 holds, a count or 0xFFFF releases); frame
// length 0x4000 / 0x5000 in lines of 0x8000 clocks of 48 MHz; four bytes after each
// frame, no counter or time stamp in them.
constexpr ModelFacts Sensor183a(ModelFacts f) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x183A;
  f.version_register = 0xFEFF;
  f.version = 0x0100;
  f.width = 5440;
  f.height = 3648;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.pacing = {.line_clock_hz = 48000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = {.length = 4};
  return f;
}

// Ua23's boards from version 0x0500 on (window words in units of 4 in every readout)
// send sixty bytes after each frame.
constexpr VersionTrailer kTrailersUa23[] = {{0x0500, {.length = 60}}};
constexpr ModelFacts BoardUa23(ModelFacts f) {
  f = Sensor183a(f);
  f.version = 0x0500;
  f.later_trailers = kTrailersUa23;
  return f;
}

// Ua01: the frame memory's camera with the version byte 56 of request 0x10 and version
// word 0x0108, lines of 49.005 MHz, and a 68-byte trailer (sequence number 20 and the
// tick count 12 bytes before the end) at 102.094 MHz.
constexpr ModelFacts BoardUa01(ModelFacts f) {
  f = Sensor183a(f);
  f.version = 0x0108;
  f.firmware = 56;
  f.pacing.line_clock_hz = 49005000;
  f.trailer = Trailer68(102094000);
  return f;
}

// Ua24 and Ua36 (fixed windows, no region): the width word counts in units the readout
// mode 0x2000 picks (10, 6 and 4 pixels at modes 0, 1 and 2).
constexpr ModelFacts BoardFixedWindows(ModelFacts f) {
  f = Sensor183a(f);
  f.window_registers.unit_mode = 0x2000;
  f.window_registers.units_by_mode = {10, 6, 4, 0};
  return f;
}

constexpr ModelFacts kRows[] = {
    BoardUa01({.key = "M14FB", .pid = 0x14FB, .twin_pid = 0x14FC}),
    BoardUa23({.key = "M11DE", .pid = 0x11DE, .twin_pid = 0x11DF}),
    BoardFixedWindows({.key = "M1110", .pid = 0x1110, .twin_pid = 0x1111}),
    BoardFixedWindows({.key = "M114E", .pid = 0x114E, .twin_pid = 0x114F}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledA183a, kRows)

}  // namespace camsim
