// Simulated cameras of the cooled group-C 3200 x 2200 pair ("SIM-M1308" monochrome and
// "SIM-M130C" colour on USB 3, each with its twin "SIM-<key>-USB2"), written from what
// the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// CCooledC06, CCooledC07: chip id 0x428A at 0xFF00, the firmware byte of request 0x10,
// the version word at 0xFE00 (the monochrome camera on a trigger-rate FPGA, 1035, the
// colour one on 1034); the sensor behind the write ports 0x1002-0x1019 (value address
// << 8 | data); window 0x0800 (width / 4) / 0x0900, two-byte samples while 0x0200 is set;
// no frame gate (the sensor's standby on port 0x1002 stops it); the sensor times its own
// frames, so they keep the simulator's pace; the I/O block's trigger engine; 68-byte trailer at 100 MHz; the
// cooler registers 0x4000-0x4E00 with the heater at 0x4D00.
constexpr ModelFacts Sensor3200(ModelFacts f, uint16_t version) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFF00;
  f.chip_id = 0x428A;
  f.version_register = 0xFE00;
  f.version = version;
  f.width = 3200;
  f.height = 2200;
  f.trigger = kIoBlockTrigger;
  f.trailer = Trailer68(100000000);
  f.sensor = &SecondGenerationCooler<true, true>::profile;
  return f;
}

constexpr ModelFacts kRows[] = {
    Sensor3200({.key = "M1308", .pid = 0x1308, .twin_pid = 0x1309}, 1035),
    Sensor3200({.key = "M130C", .pid = 0x130C, .twin_pid = 0x130D}, 1034),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CooledC3200, kRows)

}  // namespace camsim
