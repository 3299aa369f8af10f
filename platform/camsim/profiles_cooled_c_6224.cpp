// Simulated cameras of the cooled group-C 6224 x 4168 pair ("SIM-<key>" on USB 3 and its
// twin "SIM-<key>-USB2"), written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// CCooledC15 and CCooledC16: chip id 0x1291 at 0xFF00 and the version word 0x0406 at
// 0xFE00 (the first that times a single triggered frame itself); the sensor behind the
// window registers 0x1000 + bank (value address << 8 | data); window 0x0800 (width / 4)
// / 0x0900; 0x0100 gates the frame output; frame length 0x0500 / 0x0600 in lines of
// 0x0700 ticks of 72 MHz; the I/O block's trigger engine; 68-byte trailer with time
// stamps at 180 MHz; the cooler switch 0x4200, target 0x4300, fan 0x4900 / 0x4A00,
// thermometer 0x4000 and a heater at 0x4D00.
constexpr ModelFacts Sensor6224(ModelFacts f) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFF00;
  f.chip_id = 0x1291;
  f.version_register = 0xFE00;
  f.version = 0x0406;
  f.width = 6224;
  f.height = 4168;
  f.stream = {.gate = 0x0100};
  f.trigger = kIoBlockTrigger;
  f.pacing = {.line_clock_hz = 72000000};
  f.trailer = Trailer68(180000000);
  f.sensor = &SecondGenerationCooler<true, true>::profile;
  return f;
}

constexpr ModelFacts kRows[] = {
    Sensor6224({.key = "M1412", .pid = 0x1412, .twin_pid = 0x1413}),
    Sensor6224({.key = "M1410", .pid = 0x1410, .twin_pid = 0x1411}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CooledC6224, kRows)

}  // namespace camsim
