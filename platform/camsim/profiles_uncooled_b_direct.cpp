// Simulated cameras of the uncooled group B whose 3040 x 2048 sensor (chip id 0x230B)
// the host writes on its own 16-bit addresses ("SIM-M10F6" on USB 3 and its twin
// "SIM-M10F6-USB2", "SIM-M100B" and "SIM-M100B-USB2"), written from what the cameras
// show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The id at 0xFFFF and no version word; the frame-marker byte of request 0x10 is 0 (the
// firmware without the leading and trailing word: four bytes after each frame); the
// sensor on request 0x26; 0x0A00 gates the frames; the window at 0xA200 (width / 10) /
// 0xA400, 1520 x 1024 binned; two-byte samples while 0x0200 is 1 (3 is the binned 8-bit
// readout); frame length 0x4000 / 0x5000 in lines of 0x8000 clocks of
// 31.126 MHz.
constexpr ModelFacts Direct230b(ModelFacts f) {
  f.chip_register = 0xFFFF;
  f.chip_id = 0x230B;
  f.version_register = kNoRegister;
  f.firmware = 0;
  f.width = 3040;
  f.height = 2048;
  f.stream = {.gate = 0x0A00};
  f.window_registers = {.width = 0xA200, .height = 0xA400, .unit = 10, .depth_value = 1};
  f.pacing = {.line_clock_hz = 31126000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = {.length = 4};
  return f;
}

constexpr ModelFacts kRows[] = {
    Direct230b({.key = "M10F6", .pid = 0x10F6, .twin_pid = 0x10F7}),
    Direct230b({.key = "M100B", .pid = 0x100B, .twin_pid = 0x1010}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledBDirect, kRows)

}  // namespace camsim
