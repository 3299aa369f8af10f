// Simulated 14 MP USB 3 cameras with the 0x2Exx sensor on the CCmos base, as they show on
// the wire: frames on endpoint 0x81, width x height bytes of the output size the host
// programs (0x034C, 0x034E) where no FPGA crops; the sensor's 16-bit registers
// written by request 0x0B and read by request 0x0A (three bytes, the word in the first
// two), its chip id 0x2E01 at register 0x0000; frames once streaming is switched on
// (0x0100 = 0x0100). No trigger input.
//   MC014 (USB 2 twin D014) and its second board CB14 (DB14): the FPGA removes the
//     second board's four extra columns, so both send 4096 x 3286.
//   M3014 (4014) and its second board 3B14 (4B14), whose FPGA answers its version at
//     0xFEFF (request 0x0C): 0x0500 crops by the FPGA window and ends each frame with 52
//     bytes.
//   M3BB4 (4BB4): the second board's geometry and FPGA version 0x0500 always.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts Sensor14mC014(ModelFacts f) {
  f.usb3 = true;
  f.frame_endpoint = 0x81;
  f.event_endpoint = 0x82;
  f.base = SensorBase::kCmos;
  f.sensor_space = Space::kSensor;
  f.chip_source = ChipIdSource::kSensor;
  f.chip_register = 0x0000;
  f.chip_id = 0x2E01;
  f.version_register = kNoRegister;
  f.width = 4096;
  f.height = 3286;
  f.stream = {.enable = 0x0100};
  f.window_registers = {.width = 0x034C, .height = 0x034E, .unit = 1, .depth = kNoRegister};
  return f;
}

constexpr ModelFacts FpgaWindowC014(ModelFacts f) {
  f.version_space = Space::kFpga;
  f.version_register = 0xFEFF;
  f.version = 0x0500;
  f.trailer = {.length = 52};
  // What leaves is the FPGA's crop of the sensor's output: FPGA 0xA200 (in units of 4
  // pixels) / 0xA400.
  f.window_registers = {.space = Space::kFpga, .width = 0xA200, .height = 0xA400, .unit = 4, .depth = kNoRegister};
  return f;
}

constexpr ModelFacts kRowsCmosBC014[] = {
    Sensor14mC014({.key = "MC014", .pid = 0xC014, .twin_pid = 0xD014}),
    Sensor14mC014({.key = "MC014", .pid = 0xCB14, .twin_pid = 0xDB14}),
    Sensor14mC014({.key = "M3014", .pid = 0x3014, .twin_pid = 0x4014}),
    FpgaWindowC014(Sensor14mC014({.key = "M3014", .pid = 0x3B14, .twin_pid = 0x4B14})),
    FpgaWindowC014(Sensor14mC014({.key = "M3BB4", .pid = 0x3BB4, .twin_pid = 0x4BB4})),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosBC014, kRowsCmosBC014)

}  // namespace camsim
