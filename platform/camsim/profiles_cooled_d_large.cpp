// Simulated large-sensor cameras of the cooled group D on the first FPGA register map
// ("SIM-M1507", "SIM-M1594", "SIM-M1515" on USB 3 and their twins "SIM-<key>-USB2"),
// written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// Chip id 0x1291 at 0xFF00, the firmware byte of request 0x10, then the version word at
// 0xFE00; the sensor behind the window registers 0x1000 + page (value address << 8 |
// data); the window 0x0800 (width / 4) / 0x0900, two-byte samples while 0x0200 is set;
// 0x0100 gates the frame output (0 holds, 0xFFFF runs), 0xEE00 starts it; frame length
// 0x0500 / 0x0600 in lines of 0x0700 ticks of 72 MHz; the I/O block's trigger engine
// with the frame-memory hold at 0xB200; the 68-byte trailer counting 144 ticks a
// microsecond; the cooler switch 0x4200, target 0x4300, fan 0x4900 / 0x4A00, heater
// 0x4D00 and thermometer 0x4000 on the thermal model.
constexpr ModelFacts LargeSensor(ModelFacts f) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFF00;
  f.chip_id = 0x1291;
  f.version_register = 0xFE00;
  f.version = 0x0102;
  f.stream = {.gate = 0x0100};
  f.trigger = kIoBlockTrigger;
  f.pacing = {.line_clock_hz = 72000000};
  f.trailer = Trailer68(144000000);
  f.sensor = &SecondGenerationCooler<false, true>::profile;
  return f;
}

constexpr ModelFacts kRows[] = {
    // CCooledD04 and its colour twin CCooledD05 (firmware from feature level 56 on).
    LargeSensor({.key = "M1507", .pid = 0x1507, .twin_pid = 0x1508, .firmware = 56, .width = 11648, .height = 8742}),
    LargeSensor({.key = "M1594", .pid = 0x1594, .twin_pid = 0x1595, .firmware = 56, .width = 11648, .height = 8742}),
    // CCooledD06, an earlier firmware.
    LargeSensor({.key = "M1515", .pid = 0x1515, .twin_pid = 0x1516, .firmware = 40, .width = 14176, .height = 10640}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CooledDLarge, kRows)

}  // namespace camsim
