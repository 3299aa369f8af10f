// The simulated uncooled 5280 x 3956 colour camera 12CD ("SIM-M12CD" on USB 3 and its
// "-USB2" twin), written from what the camera shows on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The chip id 0x1258 at 0xFFFF and the version word 0x0300 at 0xFEFF, read at each
// query. The sensor behind the camera's window (0x1000 + page, address << 8 | data);
// the window 0xA200 (width / 4) / 0xA400, two-byte samples while 0x0200 holds 1; the
// frame count 0x0A00 gates the frames (0 holds, 0xFFFF runs, n frames). The frame
// length 0x4000 / 0x5000 counts lines of the 0x8000 line length at 36 per microsecond.
// Every frame ends in the 68-byte trailer with the counter 20 and a 100 MHz tick count
// 12 bytes before its end. The board thermometer answers request 0x28; the fan 0x0C00
// and the long-exposure words 0xB600, 0xB800, 0xE600 are plain registers.
constexpr ModelFacts Board12CD(ModelFacts f) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x1258;
  f.version_register = 0xFEFF;
  f.version = 0x0300;
  f.width = 5280;
  f.height = 3956;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.pacing = {.line_clock_hz = 36000000,
              .frame_length_high = 0x4000,
              .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = Trailer68(100000000);
  return f;
}

constexpr ModelFacts kRows[] = {
    Board12CD({.key = "M12CD", .pid = 0x12CD, .twin_pid = 0x12CE}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledB12cd, kRows)

}  // namespace camsim
