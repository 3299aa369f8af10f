// Simulated cameras of the uncooled group A on the 0x3054 sensor ("SIM-M110D" on USB 3
// and its twin "SIM-M110D-USB2", and the same for M11F8) and on the 0x3010 sensor
// (M3723, M400C), written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// Four bytes after each frame below version 0x0500 and from 0x1000, twelve in between;
// no counter or time stamp in them.
constexpr VersionTrailer kTrailers3054[] = {{0x0500, {.length = 12}}, {0x1000, {.length = 4}}};

// The colour 1280 x 960 sensor that reads 0x67 at its own register 0x3054 (request
// 0x27; written by request 0x26), the version word at 0xFEFF (0x0600: the boards with
// the skip register and the long trailer); the window at 0xA200 (width / 4) / 0xA400;
// the frame count 0x0A00 gates the frames; frame length 0x4000 / 0x5000 in lines of the
// 0x8000 line length at the row's clock.
constexpr ModelFacts Sensor3054(ModelFacts f) {
  f.chip_source = ChipIdSource::kSensor;
  f.sensor_space = Space::kSonyI2c;
  f.chip_register = 0x3054;
  f.chip_id = 0x67;
  f.version_register = 0xFEFF;
  f.version = 0x0600;
  f.width = 1280;
  f.height = 960;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.pacing = {.line_clock_hz = f.pacing.line_clock_hz, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = {.length = 4};
  f.later_trailers = kTrailers3054;
  return f;
}

// The colour 1920 x 1200 sensor that reads 0x39 at its own register 0x3010, the
// version word at 0xFEFF. Ua09 keeps frame and line length in the sensor (a fixed frame
// period here) and streams from its run list on (sensor register 0x3049); Ua32's frame
// count 0x0A00 gates the frames (0 holds, n frames, 0xFFFF runs), and it keeps frame
// and line length at 0x4000 / 0x5000 in lines of the 0x8000 line length at 147.7 MHz.
// No window: the readout mode 0x2000 = 1 is the 2 x 2 binned one; 0x0200 the depth.
constexpr ModelFacts Sensor3010(ModelFacts f) {
  f.chip_source = ChipIdSource::kSensor;
  f.sensor_space = Space::kSonyI2c;
  f.chip_register = 0x3010;
  f.chip_id = 0x39;
  f.version_register = 0xFEFF;
  f.version = 0x0100;
  f.width = 1920;
  f.height = 1200;
  f.window_registers = {.width = kNoRegister, .height = kNoRegister, .depth_alone = true, .binning = 0x2000};
  f.trailer = {.length = 4};
  return f;
}

constexpr ModelFacts kRows[] = {
    // Ua04: lines of L / 24.61 us; Ua05, the second build: L / 59.05 us.
    Sensor3054({.key = "M110D", .pid = 0x110D, .twin_pid = 0x110E, .pacing = {.line_clock_hz = 24610000}}),
    Sensor3054({.key = "M11F8", .pid = 0x11F8, .twin_pid = 0x11F9, .pacing = {.line_clock_hz = 59050000}}),
    Sensor3010({.key = "M3723", .pid = 0x3723, .twin_pid = 0x4723, .stream = {.space = Space::kSonyI2c, .enable = 0x3049}}),
    Sensor3010({.key = "M400C",
                .pid = 0x400C,
                .twin_pid = 0x400D,
                .stream = {.gate = 0x0A00},
                .pacing = {.line_clock_hz = 147727273, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
                           .line_period = 0x8000}}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledA3054, kRows)

}  // namespace camsim
