// Simulated image-processor cameras of the uncooled group C without the I/O part, whose
// frames are counted in 0x0A00: the 1920 x 1080 camera on the sensor with chip id 0x250A
// ("SIM-M120D" on USB 3 and its twin "SIM-M120D-USB2") and the 4000 x 3000 camera on the
// sensor with chip id 0x226A ("SIM-M11C4", "SIM-M11C4-USB2"), written from what the
// cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The id at 0xFFFF and the revision byte by request 0x10, no version word; the sensor
// behind the window (0x1000 + page, address << 8 | data); the frame count 0x0A00 gates
// the frames (0xFFFF runs, 0 stops); frame length 0x4000 / 0x5000 in lines of 0x8000
// clocks; the output window at 0xA200 / 0xA400; the sample depth at 0x0200; the processor
// registers 0xF200-0xFC00 plain; 52 trailer bytes with neither counter nor time stamp.
constexpr ModelFacts FrameCount(ModelFacts f) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.version_register = kNoRegister;
  f.firmware = 57;
  f.stream = {.gate = 0x0A00};
  const WindowFacts units = f.window_registers;
  f.window_registers = kWindowA200;
  f.window_registers.unit = units.unit;
  f.window_registers.unit_mode = units.unit_mode;
  f.window_registers.units_by_mode = units.units_by_mode;
  f.pacing.frame_length_high = 0x4000;
  f.pacing.frame_length_low = 0x5000;
  f.pacing.line_period = 0x8000;
  f.trailer = {.length = 52};
  return f;
}

// 120D: the window's width in units of 8 pixels, lines of 37.092 MHz. 11C4: the crop's
// width in units of 10 pixels, 4 while its 2048 x 1080 readout 0x2000 is 1, lines of 42
// MHz; the board thermometer
// answers request 0x28 on 120D.
constexpr ModelFacts kRows[] = {
    FrameCount({.key = "M120D",
                .pid = 0x120D,
                .twin_pid = 0x120E,
                .chip_id = 0x250A,
                .width = 1920,
                .height = 1080,
                .window_registers = {.unit = 8},
                .pacing = {.line_clock_hz = 37092000}}),
    FrameCount({.key = "M11C4",
                .pid = 0x11C4,
                .twin_pid = 0x11C5,
                .chip_id = 0x226A,
                .width = 4000,
                .height = 3000,
                .window_registers = {.unit = 10, .unit_mode = 0x2000, .units_by_mode = {10, 4, 10, 10}},
                .pacing = {.line_clock_hz = 42000000}}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledC120d, kRows)

}  // namespace camsim
