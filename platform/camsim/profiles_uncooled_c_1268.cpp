// The simulated 3072 x 2048 cameras 1268 ("SIM-M1268" on USB 3 and its "-USB2" twin) and
// 126A ("SIM-M126A", "SIM-M126A-USB2", the member with a camera-side image processor),
// written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The chip id 0x178A at 0xFFFF, the request 0x10 byte and the version word 0x0501 at
// 0xFEFF. The sensor behind the FPGA's write ports (0x1000 + page, address << 8 | data,
// one register at a time or in bulk pair lists); the output size at 0xA200 (width / 4) /
// 0xA400, two-byte samples while 0x0200 holds 1. Frames start once 0xEE00 is written and
// run while the gate 0x0A00 holds 0xFFFF in video mode; the FPGA times them itself, the
// frame length 0x4000 / 0x5000 in lines of the 0x8000 line length at 27 per microsecond.
// The I/O block's trigger registers release frames in trigger mode. Every frame ends in
// the 68-byte trailer with the counter 20 and a 100 MHz tick count 12 bytes before its end.
constexpr ModelFacts Camera1268(ModelFacts f) {
  f.chip_register = 0xFFFF;
  f.chip_id = 0x178A;
  f.version_register = 0xFEFF;
  f.version = 0x0501;
  f.firmware = 57;
  f.width = 3072;
  f.height = 2048;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.trigger = kIoBlockTrigger;
  f.pacing = {.line_clock_hz = 27000000,
              .frame_length_high = 0x4000,
              .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = Trailer68(100000000);
  return f;
}

constexpr ModelFacts kRows[] = {
    Camera1268({.key = "M1268", .pid = 0x1268, .twin_pid = 0x1269}),
    Camera1268({.key = "M126A", .pid = 0x126A, .twin_pid = 0x126B}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledC1268, kRows)

}  // namespace camsim
