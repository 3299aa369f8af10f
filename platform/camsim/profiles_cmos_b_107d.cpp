// Simulated 16 MP cameras with three fixed readout modes on the CSonyCmos base, as they
// show on the wire: camera identity 0x1200 at 0xFFFF, version word at 0xFEFF; the
// sensor's 16-bit registers behind the FPGA window as pairs; no window registers (the
// readout mode at 0x2000/0x1200 fixes the frame: 4648 x 3506 in mode 0, the binned
// 2304 x 1750 in mode 1 and 1536 x 1168 in mode 2); the sample depth at 0x0200; frames of
// the format's bytes and 4 more, not decoded, while 0x0A00 is not 0. No trigger input.
//   M107D (USB 2 twin 107F), M107C (twin 107E): 4648 x 3506 at index 0.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts Sensor107D(ModelFacts f) {
  f.window = SensorWindow::kPair;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x1200;
  f.version_register = 0xFEFF;
  f.version = 0x0100;
  f.width = 4648;
  f.height = 3506;
  f.window_registers = {.width = kNoRegister,
                        .height = kNoRegister,
                        .size_mode = 0x2000,
                        .mode_sizes = {{{0, 0}, {2304, 1750}, {1536, 1168}}}};
  f.trailer = {.length = 4};
  f.stream = {.enable = 0x0A00};
  return f;
}

constexpr ModelFacts kRowsCmosB107D[] = {
    Sensor107D({.key = "M107D", .pid = 0x107D, .twin_pid = 0x107F}),
    Sensor107D({.key = "M107C", .pid = 0x107C, .twin_pid = 0x107E}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosB107D, kRowsCmosB107D)

}  // namespace camsim
