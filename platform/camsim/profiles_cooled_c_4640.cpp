// Simulated camera of the cooled group-C 4640 x 3506 monochrome driver ("SIM-M12D4" on
// USB 3 and its twin "SIM-M12D4-USB2"), written from what the camera shows on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// CCooledC25: chip id 0x1200 at 0xFFFF and the version word at 0xFEFF; the sensor's
// 16-bit registers through the FPGA window (0x1000 + low byte, then 0x1100 + high byte);
// window 0xA200 (width / 4) / 0xA400; 0x0A00 is the count of frames to release (0 holds,
// 0xFFFF runs); frame length 0x4000 / 0x4100 lines of 0x4200 ticks at 54 MHz; no I/O
// block. Below version 0x0300 a 20-byte trailer that holds nothing decoded; from it 68
// bytes with time stamps at 118.8 MHz. Cooler switch 0x2700, target 0x2600,
// thermometer 0x6000, no fan or heater.
constexpr VersionTrailer kC25Later[] = {{0x0300, Trailer68(118800000)}};
constexpr ModelFacts Sensor4640(ModelFacts f) {
  f.window = SensorWindow::kPair;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x1200;
  f.version_register = 0xFEFF;
  f.version = 0x0300;
  f.width = 4640;
  f.height = 3506;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.window_registers.unit = 4;
  f.pacing = {.line_clock_hz = 54000000, .frame_length_high = 0x4000, .frame_length_low = 0x4100,
              .line_period = 0x4200};
  f.trailer = {.length = 20};
  f.later_trailers = kC25Later;
  f.sensor = &FirstGenerationCooler<0x2700, 0x2600, kNoRegister, kNoRegister, 0x6000>::profile;
  return f;
}

constexpr ModelFacts kRows[] = {
    Sensor4640({.key = "M12D4", .pid = 0x12D4, .twin_pid = 0x12D5}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CooledC4640, kRows)

}  // namespace camsim
