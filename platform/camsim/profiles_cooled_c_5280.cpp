// Simulated camera of the cooled group-C 5280 x 3954 colour driver ("SIM-M1471" on USB 3
// and its twin "SIM-M1471-USB2"), written from what the camera shows on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// CCooledC14: chip id 0x269A at 0xFF00 and the version word at 0xFE00; the sensor behind
// the window registers 0x1000 + bank (value address << 8 | data); window 0x0800
// (width / 4) / 0x0900; 0x0100 gates the frame output; frame length 0x0500 / 0x0600 in
// lines of 0x0700 ticks of 50 MHz; the I/O block's trigger engine; 68-byte trailer with
// time stamps at 100 MHz; the fixed cooler registers with a heater.
constexpr ModelFacts Sensor5280(ModelFacts f) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFF00;
  f.chip_id = 0x269A;
  f.version_register = 0xFE00;
  f.version = 0x0100;
  f.width = 5280;
  f.height = 3954;
  f.stream = {.gate = 0x0100};
  f.trigger = kIoBlockTrigger;
  f.pacing = {.line_clock_hz = 50000000};
  f.trailer = Trailer68(100000000);
  f.sensor = &SecondGenerationCooler<true, true>::profile;
  return f;
}

constexpr ModelFacts kRows[] = {
    Sensor5280({.key = "M1471", .pid = 0x1471, .twin_pid = 0x1472}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CooledC5280, kRows)

}  // namespace camsim
