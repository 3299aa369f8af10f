// Simulated cameras of the cooled group-C 5440 x 3648 pair ("SIM-<key>" on USB 3 and its
// twin "SIM-<key>-USB2"), written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// CCooledC12 and CCooledC13: chip id 0x183A at 0xFF00, the firmware byte of request 0x10,
// then the version word 0x0103 at 0xFE00; the sensor behind the window registers 0x1000 +
// bank (value address << 8 | data); window 0x0800 (width / 4) / 0x0900, two-byte
// samples while 0x0200 is set; 0x0100 gates the frame output (0 holds, 0xFFFF runs);
// frame length 0x0500 / 0x0600 in lines of 0x0700 ticks of 49.005 MHz; the I/O block's
// trigger engine; 68-byte trailer with time stamps at 100.04 MHz; the cooler switch
// 0x4200, target 0x4300, fan 0x4900 / 0x4A00, thermometer 0x4000 and a heater at 0x4D00.
constexpr ModelFacts Sensor5440(ModelFacts f) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFF00;
  f.chip_id = 0x183A;
  f.version_register = 0xFE00;
  f.version = 0x0103;
  f.width = 5440;
  f.height = 3648;
  f.stream = {.gate = 0x0100};
  f.trigger = kIoBlockTrigger;
  f.pacing = {.line_clock_hz = 49005000};
  f.trailer = Trailer68(100040000);
  f.sensor = &SecondGenerationCooler<true, true>::profile;
  return f;
}

constexpr ModelFacts kRows[] = {
    Sensor5440({.key = "M141A", .pid = 0x141A, .twin_pid = 0x141B}),
    Sensor5440({.key = "M1418", .pid = 0x1418, .twin_pid = 0x1419}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CooledC5440, kRows)

}  // namespace camsim
