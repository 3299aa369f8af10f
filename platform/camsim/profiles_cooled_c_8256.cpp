// Simulated cameras of the cooled group-C 8256 x 5616 monochrome drivers, one facts row
// per model key ("SIM-<key>" on USB 3 and its twin "SIM-<key>-USB2"), written from what
// the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The fourth generation (CCooledC27): chip id 0x492A at 0xFF00 and the version word at
// 0xFE00; the sensor's own registers on bulk target 0x0120 (request 0x26 for single
// writes); frames paced by the frame length 0x0500 / 0x0600 in lines of 0x0700 ticks of
// 50 MHz; 0x0100 gates the frame output (0 holds, 0xFFFF runs, 1 armed for the I/O
// block's trigger engine); the 68-byte trailer with time stamps at 100 MHz; the cooler
// switch 0x4200, target 0x4300, fan 0x4900 / 0x4A00, thermometer 0x4000 and a heater at
// 0x4D00.
constexpr ModelFacts Sensor8256Fourth(ModelFacts f) {
  f.window = SensorWindow::kNone;
  f.chip_register = 0xFF00;
  f.chip_id = 0x492A;
  f.version_register = 0xFE00;
  f.version = 0x0104;
  f.width = 8256;
  f.height = 5616;
  f.stream = {.gate = 0x0100};
  f.trigger = kIoBlockTrigger;
  f.pacing = {.line_clock_hz = 50000000};
  f.trailer = Trailer68(100000000);
  f.sensor = &SecondGenerationCooler<true, true>::profile;
  return f;
}

// The earlier generation (CCooledC26): chip id 0x492A at 0xFFFF and the version word at
// 0xFEFF; the frame count 0x0A00 as the stream gate (0 holds, 0xFFFF runs, 1 armed for
// the trigger engine); window 0xA200 (width / 4) / 0xA400; frame length 0x4000 / 0x5000
// in lines of 0x8000 ticks of 20 MHz; the cooler switch 0x2700, target 0x2600 and
// thermometer 0x6000, no fan or heater.
constexpr ModelFacts Sensor8256Earlier(ModelFacts f) {
  f = Sensor8256Fourth(f);
  f.chip_register = 0xFFFF;
  f.version_register = 0xFEFF;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.pacing = {.line_clock_hz = 20000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.sensor = &FirstGenerationCooler<0x2700, 0x2600, kNoRegister, kNoRegister, 0x6000>::profile;
  return f;
}

constexpr ModelFacts kRows[] = {
    Sensor8256Earlier({.key = "M1306", .pid = 0x1306, .twin_pid = 0x1307}),
    Sensor8256Fourth({.key = "M140C", .pid = 0x140C, .twin_pid = 0x140D}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CooledC8256, kRows)

}  // namespace camsim
