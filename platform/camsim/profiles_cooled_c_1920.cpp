// Simulated cameras of the cooled group-C 1920 x 1200 pair ("SIM-M14F7" monochrome and
// "SIM-M14F5" colour on USB 3, each with its twin "SIM-<key>-USB2"), written from what
// the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// CCooledC04, CCooledC05: chip id 0x2110 at 0xFF00, the firmware byte of request 0x10,
// the version word at 0xFE00; the sensor's own registers on bulk target 0x0160 and by
// the sensor request for single writes; window 0x0800 (width / 4) / 0x0900, two-byte
// samples while 0x0200 is set; 0x0100 gates the frame output (0 holds, 0xFFFF runs); the
// camera's frame time 0x0500 / 0x0600 counts I/O ticks, not lines, so the frames keep
// the simulator's own pace; the I/O block's trigger engine; 68-byte trailer at 100 MHz;
// the cooler registers 0x4000-0x4E00 with the heater at 0x4D00.
constexpr ModelFacts Sensor1920(ModelFacts f) {
  f.chip_register = 0xFF00;
  f.chip_id = 0x2110;
  f.version_register = 0xFE00;
  f.version = 0x0103;
  f.width = 1920;
  f.height = 1200;
  f.stream = {.gate = 0x0100};
  f.trigger = kIoBlockTrigger;
  f.trailer = Trailer68(100000000);
  f.sensor = &SecondGenerationCooler<true, true>::profile;
  return f;
}

constexpr ModelFacts kRows[] = {
    Sensor1920({.key = "M14F7", .pid = 0x14F7, .twin_pid = 0x14F8}),
    Sensor1920({.key = "M14F5", .pid = 0x14F5, .twin_pid = 0x14F6}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CooledC1920, kRows)

}  // namespace camsim
