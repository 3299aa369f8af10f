// The simulated 1920 x 1080 cameras with one readout mode on the 0x230B cameras' board
// generation ("SIM-M115E", "SIM-M1160" on the 0x290A sensor, "SIM-M117A" on the 0x385A
// one, on USB 3, and their "-USB2" twins), written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The sensor on its own 16-bit addresses (request 0x26); the chip id at 0xFFFF and no
// version word; the frame count 0x0A00 gates the frames; the window at 0xA200 (width /
// 8) / 0xA400, the sample depth at 0x0200; frame length 0x4000 / 0x5000 in lines of the
// 0x8000 line length at 36.923 MHz; four bytes after each frame, not decoded. The board
// thermometer answers request 0x28.
constexpr ModelFacts Board115E(ModelFacts f) {
  f.chip_register = 0xFFFF;
  f.version_register = kNoRegister;
  f.width = 1920;
  f.height = 1080;
  f.stream = {.gate = 0x0A00};
  f.window_registers = {.width = 0xA200, .height = 0xA400, .unit = 8};
  f.pacing = {.line_clock_hz = 36923000,
              .frame_length_high = 0x4000,
              .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = {.length = 4};
  return f;
}

constexpr ModelFacts kRows[] = {
    Board115E({.key = "M115E", .pid = 0x115E, .twin_pid = 0x115F, .chip_id = 0x290A}),
    Board115E({.key = "M1160", .pid = 0x1160, .twin_pid = 0x1161, .chip_id = 0x290A}),
    Board115E({.key = "M117A", .pid = 0x117A, .twin_pid = 0x117B, .chip_id = 0x385A}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledB115e, kRows)

}  // namespace camsim
