// Simulated cameras of the uncooled group B on the 3040 x 2048 sensor with chip id 0x230B
// on the later board without I/O lines ("SIM-M115A", "SIM-M11CA", "SIM-M115C",
// "SIM-M11CC" on USB 3 and their "-USB2" twins), written from what the cameras show on
// the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The id at 0xFFFF and no version word; the sensor on request 0x26; 0x0A00 releases the
// frames; the window at 0xA200 (width / 10) / 0xA400, 1520 x 1024 in the half-size mode;
// frame length 0x4000 / 0x5000 in lines of 0x8000 clocks of 27 MHz; two-byte samples
// while 0x0200 is 1 (3 is the half-size mode's 8-bit readout); four bytes after each
// frame; the board thermometer.
constexpr ModelFacts Board230b(ModelFacts f) {
  f.chip_register = 0xFFFF;
  f.chip_id = 0x230B;
  f.version_register = kNoRegister;
  f.width = 3040;
  f.height = 2048;
  f.stream = {.gate = 0x0A00};
  f.window_registers = {.width = 0xA200, .height = 0xA400, .unit = 10, .depth_value = 1};
  f.pacing = {.line_clock_hz = 27000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = {.length = 4};
  return f;
}

constexpr ModelFacts kRows[] = {
    Board230b({.key = "M115A", .pid = 0x115A, .twin_pid = 0x115B}),
    Board230b({.key = "M11CA", .pid = 0x11CA, .twin_pid = 0x11CB}),
    Board230b({.key = "M115C", .pid = 0x115C, .twin_pid = 0x115D}),
    Board230b({.key = "M11CC", .pid = 0x11CC, .twin_pid = 0x11CD}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledB115a, kRows)

}  // namespace camsim
