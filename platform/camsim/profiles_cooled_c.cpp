// Simulated cameras of the cooled group-C drivers, one facts row per model key
// ("SIM-<key>" on USB 3 and its twin "SIM-<key>-USB2"), written from what the cameras
// show on the wire: the chip id at 0xFF00 and the FPGA version word at 0xFE00, the stream
// enable 0xEE00 and the gate 0x0100, the window and depth registers 0x0800 / 0x0900 /
// 0x0200, the I/O block's trigger engine, the 68-byte trailer and the cooler on the
// thermal model.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The camera paces its frames by the frame length 0x0500 / 0x0600 in lines of 0x0700
// ticks of its clock; 0x0100 gates the frame output (0 holds, 0xFFFF runs, 1 armed for
// the trigger engine); time stamps at 100 MHz; the cooler switch 0x4200, target 0x4300,
// fan 0x4900 / 0x4A00, thermometer 0x4000, drive reading 0x4600 and a heater at 0x4D00.
constexpr ModelFacts CooledBoard(ModelFacts f, uint16_t chip, uint16_t version, uint32_t width, uint32_t height,
                                 uint32_t clock_hz) {
  f.chip_register = 0xFF00;
  f.chip_id = chip;
  f.version_register = 0xFE00;
  f.version = version;
  f.width = width;
  f.height = height;
  f.stream = {.gate = 0x0100};
  f.trigger = kIoBlockTrigger;
  f.pacing = {.line_clock_hz = clock_hz};
  f.trailer = Trailer68(100000000);
  f.sensor = &SecondGenerationCooler<true, true>::profile;
  return f;
}

// ---- The 800 x 600 sensor, chip id 0x1605, 48 MHz ----

constexpr ModelFacts Sensor800(ModelFacts f) { return CooledBoard(f, 0x1605, 0x0102, 800, 600, 48000000); }

// ---- The 1600 x 1100 readout, chip id 0x432A, 50 MHz ----

// The firmware byte of request 0x10 is read before the version word; the sensor sits
// behind the write ports 0x1002-0x1019 (value address << 8 | data).
constexpr ModelFacts Sensor1600(ModelFacts f) {
  f = CooledBoard(f, 0x432A, 0x0103, 1600, 1100, 50000000);
  f.window = SensorWindow::kAddr16Data8;
  return f;
}

constexpr ModelFacts kRows[] = {
    Sensor800({.key = "M13EA", .pid = 0x13EA, .twin_pid = 0x13EB}),
    Sensor1600({.key = "M14EF", .pid = 0x14EF, .twin_pid = 0x14F0}),
    Sensor1600({.key = "M14ED", .pid = 0x14ED, .twin_pid = 0x14EE}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CooledC, kRows)

}  // namespace camsim
