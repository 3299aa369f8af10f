// Simulated cameras of the cooled group-C 4128 x 2808 pair ("SIM-M1437" monochrome and
// "SIM-M140E" colour on USB 3, each with its twin "SIM-<key>-USB2"), written from what
// the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// CCooledC10, CCooledC11: chip id 0x294A at 0xFF00 and the version word at 0xFE00; the
// sensor's own registers on bulk target 0x0120 (request 0x26 for single writes); window
// 0x0800 (width / 4) / 0x0900, two-byte samples while 0x0200 is set; frame length
// 0x0500 / 0x0600 in lines of 0x0700 ticks of the 48 MHz I/O clock; 0x0100 gates the
// frame output (0 holds, 0xFFFF runs); the I/O block's trigger engine; the 68-byte
// trailer with time stamps at 100 MHz; the cooler registers 0x4000-0x4E00 with the
// heater at 0x4D00.
constexpr ModelFacts Sensor4128(ModelFacts f) {
  f.window = SensorWindow::kNone;
  f.chip_register = 0xFF00;
  f.chip_id = 0x294A;
  f.version_register = 0xFE00;
  f.version = 0x0105;
  f.width = 4128;
  f.height = 2808;
  f.stream = {.gate = 0x0100};
  f.trigger = kIoBlockTrigger;
  f.pacing = {.line_clock_hz = 48000000};
  f.trailer = Trailer68(100000000);
  f.sensor = &SecondGenerationCooler<true, true>::profile;
  return f;
}

constexpr ModelFacts kRows[] = {
    Sensor4128({.key = "M1437", .pid = 0x1437, .twin_pid = 0x1438}),
    Sensor4128({.key = "M140E", .pid = 0x140E, .twin_pid = 0x140F}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CooledC4128, kRows)

}  // namespace camsim
