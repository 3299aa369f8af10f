// Simulated 16 MP cameras on the CSonyCmos base, as they show on the wire: camera identity
// 0x1200 at register 0xFFFF (request 0x0A), FPGA version at 0xFEFF; the sensor's 16-bit
// registers as register pairs at camera registers 0x1000 + low byte and 0x1100 + high
// byte; frames start when the frame output 0x0A00 is written non-zero and are the window
// (0xA200 in 8-pixel units, 6-pixel units in the binned modes 1 and 2 of 0x2000; 0xA400
// lines; 0x0200 = 1 two-byte samples) plus 4 bytes.
// No trigger input.
//   M1168 (USB 2 twin 1169), M11C8 (twin 11C9): 4640 x 3506.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts Sensor1168(ModelFacts f) {
  f.chip_source = ChipIdSource::kRegister;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x1200;
  f.version_register = 0xFEFF;
  f.version = 0x0100;
  f.width = 4640;
  f.height = 3506;
  f.window_registers = {.width = 0xA200, .height = 0xA400, .unit = 8, .unit_mode = 0x2000, .units_by_mode = {8, 6, 6, 8}};
  f.trailer = {.length = 4};
  f.stream = {.enable = 0x0A00};
  return f;
}

constexpr ModelFacts kRowsCmosB1168[] = {
    Sensor1168({.key = "M1168", .pid = 0x1168, .twin_pid = 0x1169}),
    Sensor1168({.key = "M11C8", .pid = 0x11C8, .twin_pid = 0x11C9}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosB1168, kRowsCmosB1168)

}  // namespace camsim
