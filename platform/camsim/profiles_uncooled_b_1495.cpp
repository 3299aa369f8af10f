// The simulated frame-memory camera 1495 of the uncooled group B on the paged 5440 x
// 3648 sensor ("SIM-M1495" on USB 3 and its twin "SIM-M1495-USB2") and its twin model
// 1497 ("SIM-M1497", "SIM-M1497-USB2"), written from what the camera shows on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The chip id 0x183A at 0xFF00 and the version word at 0xFE00. The sensor behind the
// camera's pages (0x1000 + page, address << 8 | data) in single writes and bulk rows on
// target 0x02BA; the window 0x0800 (width / 4) / 0x0900, two-byte samples while 0x0200
// holds 1; the frame count 0x0100 gates the frames (0 holds, 0xFFFF runs, n frames);
// 0xB200 = 1 drops what the frame memory holds. The frame length 0x0500 / 0x0600 counts
// lines of 0x0700 clocks at 49 MHz. The ring, transfer words, fan and long-exposure
// words (0x1F03, 0x1F0F, 0x4200, 0x4900, 0x4A00) are plain registers. Every frame ends
// in the 68-byte trailer with the counter and a 180 MHz tick count.
constexpr ModelFacts Board1495(ModelFacts f) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_id = 0x183A;
  f.version = 0x0101;
  f.width = 5440;
  f.height = 3648;
  f.stream = {.gate = 0x0100};
  f.trigger = {.flush = 0xB200};
  f.pacing = {.line_clock_hz = 49000000};
  f.trailer = Trailer68(180000000);
  return f;
}

constexpr ModelFacts kRows[] = {
    Board1495({.key = "M1495", .pid = 0x1495, .twin_pid = 0x1496}),
    // The twin: the same camera under its own product ids.
    Board1495({.key = "M1497", .pid = 0x1497, .twin_pid = 0x1498}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledB1495, kRows)

}  // namespace camsim
