// Simulated cameras of the uncooled group A on the large sensor with chip id 0x294A and
// its sibling 0x492A ("SIM-M1343" on USB 3 and its twin "SIM-M1343-USB2", the same for
// M12E6), written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The 8176 x 5616 sensor on its own I2C addresses (request 0x26, lists by 0xDB): the id
// at 0xFFFF, the version word at 0xFEFF (0x0600: the boards with the low-noise clock) and
// the version byte 56 by request 0x10; the crop at 0xA200 (width / 4) / 0xA400; the frame
// length lives in the sensor, so frames come at the fixed period; a 68-byte trailer with
// the counter and a 100 MHz tick count. The board thermometer answers request 0x28.
constexpr ModelFacts Sensor294a(ModelFacts f) {
  f.chip_register = 0xFFFF;
  f.chip_id = 0x294A;
  f.version_register = 0xFEFF;
  f.version = 0x0600;
  f.firmware = 56;
  f.width = 8176;
  f.height = 5616;
  f.window_registers = kWindowA200;
  f.trailer = Trailer68(100000000);
  return f;
}

// The 8256 x 5616 sibling: the id 0x492A at 0xFFFF (no version read at open; the word at
// 0xFEFF answers each later query); the sensor on request 0x26, its long lists by request
// 0xDA; the crop at 0xA200 / 0xA400; the frame count 0x0A00 gates the frames; frame
// length 0x4000 / 0x5000 in lines of 0x8000 clocks of 19.872 MHz; a 68-byte trailer with
// the counter and a 96.875 MHz tick count.
constexpr ModelFacts Sensor492a(ModelFacts f) {
  f.chip_register = 0xFFFF;
  f.chip_id = 0x492A;
  f.version_register = 0xFEFF;
  f.version = 0x0100;
  f.width = 8256;
  f.height = 5616;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.pacing = {.line_clock_hz = 19872000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = Trailer68(96875000);
  return f;
}

constexpr ModelFacts kRows[] = {
    // Ua28, Ua27.
    Sensor294a({.key = "M1343", .pid = 0x1343, .twin_pid = 0x1344}),
    Sensor492a({.key = "M12E6", .pid = 0x12E6, .twin_pid = 0x12E7}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledA294a, kRows)

}  // namespace camsim
