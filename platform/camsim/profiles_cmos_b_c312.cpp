// Simulated 3.1 MP cameras on the CSonyCmos base, as they show on the wire: the sensor's
// 8-bit registers at camera register 0x1000 + address (request 0x0B), never read: no
// identity; the readout mode at 0x2000 (1: the 2 x 2 binned half-size frame; F312's
// 3 x 3 mode 2: 684 x 512); frames of width x height bytes, no trailer, once
// the run word 0x44 is in sensor register 0 (camera register 0x1000). No trigger input.
//   MC312 (USB 2 twin D312), M3314 (twin 4314), MF312: 2048 x 1536.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts SensorC312(ModelFacts f) {
  f.chip_source = ChipIdSource::kNone;
  f.version_register = 0xFEFF;
  f.version = 0x0100;
  f.width = 2048;
  f.height = 1536;
  f.window_registers = {.width = kNoRegister,
                        .height = kNoRegister,
                        .binning = 0x2000,
                        .size_mode = 0x2000,
                        .mode_sizes = {{{0, 0}, {0, 0}, {684, 512}}}};
  f.trailer = {.length = 0};
  f.stream = {.enable = 0x1000};
  return f;
}

constexpr ModelFacts kRowsCmosBC312[] = {
    SensorC312({.key = "MC312", .pid = 0xC312, .twin_pid = 0xD312}),
    SensorC312({.key = "M3314", .pid = 0x3314, .twin_pid = 0x4314}),
    SensorC312({.key = "MF312", .pid = 0xF312, .usb3 = false}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosBC312, kRowsCmosBC312)

}  // namespace camsim
