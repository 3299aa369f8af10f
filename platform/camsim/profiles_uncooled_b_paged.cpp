// Simulated 1920 x 1200 cameras of the uncooled group B whose sensor sits behind the
// FPGA's numbered pages ("SIM-M119C", "SIM-M1009", "SIM-M100A" and "SIM-M1008" on USB 3
// and their "-USB2" twins), written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The sensor behind the camera's pages (0x1000 + page, address << 8 | data): the id
// 0x230B at 0xFFFF and no version word; the frame count 0x0A00 gates the frames; frame
// length 0x4000 / 0x5000 in lines of the 0x8000 line length at the board's clock; four
// bytes after each frame. The rows show firmware whose version byte is 0, which sends
// no leading word (the drivers' tests mark frames themselves for the newer firmware).
constexpr ModelFacts Paged230b(ModelFacts f, uint32_t line_clock_hz) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x230B;
  f.version_register = kNoRegister;
  f.firmware = 0;
  f.width = 1920;
  f.height = 1200;
  f.stream = {.gate = 0x0A00};
  f.window_registers = {.width = 0xA200, .height = 0xA400, .unit = 1};
  f.pacing = {.line_clock_hz = line_clock_hz,
              .frame_length_high = 0x4000,
              .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = {.length = 4};
  return f;
}

// 119C takes its width in units the sample path chooses: 8 pixels at 8 bits, 12/80 of
// a pixel deep. The simulated board counts the 8-bit path's units (the drivers' tests
// take deep frames at the profile's size).
constexpr ModelFacts Board119C(ModelFacts f) {
  f = Paged230b(f, 74900000);
  f.window_registers = {.width = 0xA200, .height = 0xA400, .unit = 8};
  return f;
}

// 1008: the fixed frame of 1254 lines, no window.
constexpr ModelFacts Board1008(ModelFacts f) {
  f = Paged230b(f, 23650000);
  f.window_registers = {.width = kNoRegister, .height = kNoRegister};
  return f;
}

constexpr ModelFacts kRows[] = {
    Board119C({.key = "M119C", .pid = 0x119C, .twin_pid = 0x119D}),
    Paged230b({.key = "M1009", .pid = 0x1009, .twin_pid = 0x100E}, 49700000),
    Paged230b({.key = "M100A", .pid = 0x100A, .twin_pid = 0x100F}, 49700000),
    Board1008({.key = "M1008", .pid = 0x1008, .twin_pid = 0x100D}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledBPaged, kRows)

}  // namespace camsim
