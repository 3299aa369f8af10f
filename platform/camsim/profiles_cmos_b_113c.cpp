// Simulated 16 MP cameras of the second sensor on the CSonyCmos base, as they show on the
// wire: camera identity 0x1200 at 0xFFFF, version word at 0xFEFF; the sensor's 16-bit
// registers behind the FPGA window as pairs; the window at 0xA200 (width / 4) / 0xA400,
// the sample depth at 0x0200; frames while 0x0A00 is not 0.
//   M113C (USB 2 twin 113D): 4632 x 3488, a 52-byte trailer holding nothing decoded.
//   M3016 (twin 4016): the new FPGA (version 0x0500), 52 bytes after a frame; below
//   0x0500 and from 0x1000 on the old FPGA's 4.
// No trigger input.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

inline constexpr VersionTrailer kLater3016[] = {{0x0500, {.length = 52}}, {0x1000, {.length = 4}}};

constexpr ModelFacts Sensor113C(ModelFacts f) {
  f.window = SensorWindow::kPair;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x1200;
  f.version_register = 0xFEFF;
  f.version = 0x0500;
  f.width = 4632;
  f.height = 3488;
  f.window_registers = kWindowA200;
  f.trailer = {.length = 52};
  f.stream = {.enable = 0x0A00};
  return f;
}

constexpr ModelFacts Sensor3016(ModelFacts f) {
  f = Sensor113C(f);
  f.trailer = {.length = 4};
  f.later_trailers = kLater3016;
  return f;
}

constexpr ModelFacts kRowsCmosB113C[] = {
    Sensor113C({.key = "M113C", .pid = 0x113C, .twin_pid = 0x113D}),
    Sensor3016({.key = "M3016", .pid = 0x3016, .twin_pid = 0x4016}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosB113C, kRowsCmosB113C)

}  // namespace camsim
