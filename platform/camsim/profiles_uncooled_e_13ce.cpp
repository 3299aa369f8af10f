// Simulated cameras 13CE ("SIM-M13CE") and 1406 ("SIM-M1406") with their USB 2 twins: the
// 8176 x 5616 sensor with eight readout modes, written from what the cameras show on the
// wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// Both: the sensor on its own I2C addresses (request 0x26, lists by 0xDB), the version
// byte of request 0x10, the sample depth at 0x0200, the I/O block's trigger registers, the
// frames paced by the FPGA's frame length in lines of its line length, the gate holding
// the frames while 0 in video mode, and the 68-byte trailer with the counter and a 100 MHz
// tick count. The board thermometer answers request 0x28.
constexpr ModelFacts Board13ce(ModelFacts f) {
  f.firmware = 1;
  f.width = 8176;
  f.height = 5616;
  f.trigger = kIoBlockTrigger;
  f.trailer = Trailer68(100000000);
  return f;
}

// 13CE: the id 0x294A at 0xFFFF and the version word at 0xFEFF; the crop at 0xA200
// (width / 4) / 0xA400; the gate 0x0A00; frame length 0x4000 / 0x5000 in lines of the
// 0x8000 line length at 48 clocks a microsecond; the mixed trigger at 0xEC30.
constexpr ModelFacts Camera13ce(ModelFacts f) {
  f = Board13ce(f);
  f.chip_register = 0xFFFF;
  f.chip_id = 0x294A;
  f.version_register = 0xFEFF;
  f.version = 0x0110;
  f.window_registers = kWindowA200;
  f.stream = {.gate = 0x0A00};
  f.trigger.combined = 0xEC30;
  f.pacing = {.line_clock_hz = 48000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  return f;
}

// 1406: the id 0x492A at 0xFF00 and the version word at 0xFE00; the crop at 0x0800 /
// 0x0900; the gate 0x0100; frame length 0x0500 / 0x0600 in lines of the 0x0700 line
// length at 50 clocks a microsecond; the mixed trigger at 0xEC29; the frame memory.
constexpr ModelFacts Camera1406(ModelFacts f) {
  f = Board13ce(f);
  f.chip_id = 0x492A;
  f.version = 0x0120;
  f.window_registers = kWindow0800;
  f.stream = {.gate = 0x0100};
  f.pacing = {.line_clock_hz = 50000000};
  return f;
}

constexpr ModelFacts kRows13ce[] = {Camera13ce({.key = "M13CE", .pid = 0x13CE, .twin_pid = 0x13CF}),
                                    Camera1406({.key = "M1406", .pid = 0x1406, .twin_pid = 0x1407})};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledE13ce, kRows13ce)

}  // namespace camsim
