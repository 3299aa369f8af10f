// The simulated colour cameras on the 0x294A sensor with four readout modes ("SIM-M11C6"
// and "SIM-M121E" on USB 3 and their "-USB2" twins), written from what the cameras show
// on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The sensor on its own I2C addresses (request 0x26, lists by 0xDB): the id 0x294A at
// 0xFFFF, no version word; the window at 0xA200 (width / 8) / 0xA400, the sample depth
// at 0x0200; frames start on the start command or the legacy start and end with 12
// bytes the driver does not decode. The board thermometer answers request 0x28. The
// size is the record's largest (CModel11C6's 4096 x 2160 crop is wider than its full
// frame).
constexpr ModelFacts Sensor11C6(ModelFacts f, uint32_t width, uint32_t height) {
  f.chip_register = 0xFFFF;
  f.chip_id = 0x294A;
  f.version_register = kNoRegister;
  f.width = width;
  f.height = height;
  f.stream = {.start_command = true};
  f.window_registers = {.width = 0xA200, .height = 0xA400, .unit = 8};
  f.trailer = {.length = 12};
  return f;
}

constexpr ModelFacts kRows[] = {
    Sensor11C6({.key = "M11C6", .pid = 0x11C6, .twin_pid = 0x11C7}, 4096, 2778),
    Sensor11C6({.key = "M121E", .pid = 0x121E, .twin_pid = 0x121F}, 4128, 2808),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledB11c6, kRows)

}  // namespace camsim
