// The simulated 1280 x 1024 camera on the I/O-line series' controller ("SIM-M132D" on
// USB 3 and its twin "SIM-M132D-USB2"), written from what the camera shows on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The board thermometer: 0x0988 / 0x0989 the low and high bytes of 971 counts (24.8
// degrees).
constexpr Responder kThermometer[] = {{Space::kRegister, 0x0988, ResponderKind::kConstant, 0xCB},
                                      {Space::kRegister, 0x0989, ResponderKind::kConstant, 0x03}};

// Chip id 0x1200 at 0xFF00 and the version word at 0xFE00; the window in 4-pixel
// columns at 0xA200 and rows at 0xA400, the binned readout programming its own 512 rows;
// the frame count 0x0A00 gates the frames (0xFFFF runs, 0 holds, n counts n); frame
// length 0x4000 / 0x6000 in lines of the 0x8000 line length at 50 clocks a microsecond;
// the 68-byte trailer with the sequence 20 and the tick count 12 bytes before its end at
// 37.037 MHz.
constexpr ModelFacts Camera132D(ModelFacts f) {
  f.chip_register = 0xFF00;
  f.chip_id = 0x1200;
  f.version_register = 0xFE00;
  f.width = 1280;
  f.height = 1024;
  f.stream = {.gate = 0x0A00};
  f.window_registers = {.width = 0xA200, .height = 0xA400};
  f.pacing = {.line_clock_hz = 50000000,
              .frame_length_high = 0x4000,
              .frame_length_low = 0x6000,
              .line_period = 0x8000};
  f.trailer = Trailer68(37037000);
  f.responders = kThermometer;
  return f;
}

constexpr ModelFacts kRows[] = {
    Camera132D({.key = "M132D", .pid = 0x132D, .twin_pid = 0x132E, .version = 0x0600}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledB132d, kRows)

}  // namespace camsim
