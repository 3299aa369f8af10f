// The simulated 3840 x 2160 colour camera on the uncooled 0x485A board ("SIM-M1302" on
// USB 3 and its "-USB2" twin), written from what the camera shows on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The sensor on its own 16-bit addresses (request 0x26, lists by 0xDB): the id 0x485A at
// 0xFFFF, the version byte of request 0x10 and the version word 0x0103 at 0xFEFF; the
// frame count 0x0A00 gates the frames; frame length 0x4000 / 0x5000 in lines of the
// 0x8000 line length at 32 clocks a microsecond (the sensor clock from version 0x0103);
// the window at 0xA200 (width / 4) / 0xA400, the sample depth at 0x0200; the 68-byte
// trailer with the counter and a 100 MHz tick count. The board thermometer answers
// request 0x28.
constexpr ModelFacts Board1302(ModelFacts f) {
  f.chip_register = 0xFFFF;
  f.chip_id = 0x485A;
  f.version_register = 0xFEFF;
  f.version = 0x0103;
  f.firmware = 1;
  f.width = 3840;
  f.height = 2160;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.pacing = {.line_clock_hz = 32000000,
              .frame_length_high = 0x4000,
              .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = Trailer68(100000000);
  return f;
}

constexpr ModelFacts kRows[] = {
    Board1302({.key = "M1302", .pid = 0x1302, .twin_pid = 0x1303}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledB1302, kRows)

}  // namespace camsim
