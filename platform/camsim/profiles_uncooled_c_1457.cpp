// The simulated uncooled 3072 x 2048 colour camera 1457 ("SIM-M1457" on USB 3 and its
// "-USB2" twin), written from what the camera shows on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The chip id 0x178A at 0xFFFF, the request 0x10 byte and the version word 0x0501 at
// 0xFEFF. The sensor behind the FPGA's bridge (0x1000 + page, address << 8 | data, in
// bulk triple lists); the output size at 0x0800 (width / 4) / 0x0900, two-byte samples
// while 0x0200 holds 1. Frames start once 0xEE00 is written and run while 0x0100 holds a
// non-zero value (0xFFFF free-running, 2 triggered); the frame length 0x0500 / 0x0600
// counts lines of the 0x0700 line length at 27 per microsecond. The I/O block's trigger
// registers release frames in trigger mode. Every frame ends in the 68-byte trailer with
// the counter 20 and a 100 MHz tick count 12 bytes before its end.
constexpr ModelFacts Camera1457(ModelFacts f) {
  f.chip_register = 0xFFFF;
  f.chip_id = 0x178A;
  f.version_register = 0xFEFF;
  f.version = 0x0501;
  f.firmware = 57;
  f.width = 3072;
  f.height = 2048;
  f.stream = {.gate = 0x0100};
  f.trigger = kIoBlockTrigger;
  f.pacing = {.line_clock_hz = 27000000};
  f.trailer = Trailer68(100000000);
  return f;
}

constexpr ModelFacts kRows[] = {
    Camera1457({.key = "M1457", .pid = 0x1457, .twin_pid = 0x1458}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledC1457, kRows)

}  // namespace camsim
