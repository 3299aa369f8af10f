// Simulated cameras of the uncooled group A on the large sensor with chip id 0x294A
// ("SIM-M1343" on USB 3 and its twin "SIM-M1343-USB2"), written from what the cameras
// show on the wire.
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

constexpr ModelFacts kRows[] = {
    // Ua28.
    Sensor294a({.key = "M1343", .pid = 0x1343, .twin_pid = 0x1344}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledA294a, kRows)

}  // namespace camsim
