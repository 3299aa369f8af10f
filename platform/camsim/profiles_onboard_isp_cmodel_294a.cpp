// Simulated colour cameras with on-camera processing on the 0x294A sensor with the
// skeleton's class names ("SIM-M1312" ... "SIM-M138E" on USB 3 and their "-USB2" twins):
// the three-mode 5600 x 5600 and 5568 x 5568 crops and the eight-mode 8176 x 5616
// boards, written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The sensor on its own I2C addresses (request 0x26, lists by 0xDB): the id at 0xFFFF, the
// version byte 56 by request 0x10 and the version word at 0xFEFF (0x0300: in the range
// where CModel138E reports its ISP state); the crop at 0xA200 (width / 4) / 0xA400; the
// frame length lives in the sensor, so frames come at the fixed period; the processor's
// registers 0xF200-0xFC00, 0xBC00-0xC600 and 0xEE00 are plain registers; every frame ends
// with the 68-byte trailer with the counter and a 100 MHz tick count. The board
// thermometer answers request 0x28.
constexpr ModelFacts Sensor294a(ModelFacts f, uint32_t width, uint32_t height) {
  f.chip_register = 0xFFFF;
  f.chip_id = 0x294A;
  f.version_register = 0xFEFF;
  f.version = 0x0300;
  f.firmware = 56;
  f.width = width;
  f.height = height;
  f.window_registers = kWindowA200;
  f.trailer = Trailer68(100000000);
  return f;
}

constexpr ModelFacts kRows[] = {
    Sensor294a({.key = "M1312", .pid = 0x1312, .twin_pid = 0x1313}, 5600, 5600),
    Sensor294a({.key = "M1324", .pid = 0x1324, .twin_pid = 0x1325}, 5568, 5568),
    Sensor294a({.key = "M1300", .pid = 0x1300, .twin_pid = 0x1301}, 8176, 5616),
    Sensor294a({.key = "M1322", .pid = 0x1322, .twin_pid = 0x1323}, 8176, 5616),
    Sensor294a({.key = "M138E", .pid = 0x138E, .twin_pid = 0x138F}, 8176, 5616),
};

}  // namespace

CAMSIM_FACTS_FOLDER(OnboardIspCModel294a, kRows)

}  // namespace camsim
