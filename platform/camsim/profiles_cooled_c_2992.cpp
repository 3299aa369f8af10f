// Simulated cameras of the cooled group-C 2992 x 3000 pair ("SIM-M1416" monochrome and
// "SIM-M1414" colour on USB 3, each with its twin "SIM-<key>-USB2"), written from what
// the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// CCooledC08, CCooledC09: chip id 0x1291 at 0xFF00 and the version word at 0xFE00; the
// sensor behind the FPGA window (0x1000 + page, value address << 8 | data); window
// 0x0800 (width / 4) / 0x0900, two-byte samples while 0x0200 is set; frame length
// 0x0500 / 0x0600 in lines of 0x0700 clocks at 72 MHz; 0x0100 gates the frame output
// (0 holds, 0xFFFF runs); the I/O block's trigger engine; 68-byte trailer stamped at
// 180 MHz up to version 0x0420 and at 150 MHz from 0x0421 (the monochrome camera
// carries the later FPGA, the colour one the earlier); the cooler registers 0x4000-0x4E00
// with the heater at 0x4D00.
constexpr VersionTrailer kStamps150[] = {{0x0421, Trailer68(150000000)}};
constexpr ModelFacts Sensor2992(ModelFacts f, uint16_t version) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFF00;
  f.chip_id = 0x1291;
  f.version_register = 0xFE00;
  f.version = version;
  f.width = 2992;
  f.height = 3000;
  f.stream = {.gate = 0x0100};
  f.trigger = kIoBlockTrigger;
  f.pacing = {.line_clock_hz = 72000000};
  f.trailer = Trailer68(180000000);
  f.later_trailers = kStamps150;
  f.sensor = &SecondGenerationCooler<true, true>::profile;
  return f;
}

constexpr ModelFacts kRows[] = {
    Sensor2992({.key = "M1416", .pid = 0x1416, .twin_pid = 0x1417}, 0x0421),
    Sensor2992({.key = "M1414", .pid = 0x1414, .twin_pid = 0x1415}, 0x0420),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CooledC2992, kRows)

}  // namespace camsim
