// The simulated colour 4640 x 3506 camera without cooling on the third board of this
// sensor ("SIM-M1213" on USB 3 and its twin "SIM-M1213-USB2"), written from what the
// camera shows on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// Chip id 0x1200 at 0xFFFF, version word 0x0300 at 0xFEFF; the sensor's 16-bit registers
// behind the FPGA window as pairs; window 0xA200 (width / 4) / 0xA400, whose line count
// carries the 20 rows the camera sends after the picture; 0x0A00 gates the stream;
// frame length 0x4000 / 0x4100 lines of 0x4200 ticks at 54 MHz. From version 0x0300
// the 68-byte trailer with the counter and 118.8 MHz time stamps (20 bytes holding
// nothing decoded before). The long-exposure footers answer at 0xE200 and 0xE400 (13:
// the data start stays). The fan 0x0C00, the gate 0x5200, the transfer words and the
// long-exposure controls are plain registers.
constexpr TrailerLayout kTrailer20{.length = 20};
constexpr VersionTrailer kLater1213[] = {{0x0300, Trailer68(118800000)}};
constexpr Responder kFooters1213[] = {{Space::kRegister, 0xE200, ResponderKind::kConstant, 13},
                                      {Space::kRegister, 0xE400, ResponderKind::kConstant, 13}};

constexpr ModelFacts Board1213(ModelFacts f) {
  f.window = SensorWindow::kPair;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x1200;
  f.version_register = 0xFEFF;
  f.version = 0x0300;
  f.width = 4640;
  f.height = 3506;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.window_registers.unit = 4;
  f.window_registers.rows_after = 20;
  f.pacing = {.line_clock_hz = 54000000, .frame_length_high = 0x4000, .frame_length_low = 0x4100,
              .line_period = 0x4200};
  f.trailer = kTrailer20;
  f.later_trailers = kLater1213;
  f.responders = kFooters1213;
  return f;
}

constexpr ModelFacts kRows[] = {
    Board1213({.key = "M1213", .pid = 0x1213, .twin_pid = 0x1214}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledB1213, kRows)

}  // namespace camsim
