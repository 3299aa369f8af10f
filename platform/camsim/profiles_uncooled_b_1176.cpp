// Simulated cameras of the uncooled group B on the 720 x 540 sensor with chip id 0x287A
// that the host writes on its own 16-bit addresses and whose own thermometer it reads
// ("SIM-M1176" colour, "SIM-M1178" monochrome, each on USB 3 and its "-USB2" twin),
// written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The sensor's reading at 0x301E (low byte) and 0x301F (high byte) on request 0x27,
// the board's temperature as the sensor's raw code.
constexpr Responder kThermometer1176[] = {{Space::kSonyI2c, 0x301E, ResponderKind::kTemperatureChipLow},
                                          {Space::kSonyI2c, 0x301F, ResponderKind::kTemperatureChipHigh}};

// The id at 0xFFFF and no version word; the sensor on request 0x26; 0x0A00 gates the
// frames; the window at 0xA200 in units of 4 pixels and 0xA400 in lines; frame length
// 0x4000 / 0x5000 in lines of 0x8000 clocks of 72 MHz; four bytes after each frame.
constexpr ModelFacts Row1176(std::string_view key, uint16_t pid, uint16_t twin) {
  return {.key = key,
          .pid = pid,
          .twin_pid = twin,
          .chip_register = 0xFFFF,
          .chip_id = 0x287A,
          .version_register = kNoRegister,
          .width = 720,
          .height = 540,
          .stream = {.gate = 0x0A00},
          .window_registers = {.width = 0xA200, .height = 0xA400, .unit = 4},
          .pacing = {.line_clock_hz = 72000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
                     .line_period = 0x8000},
          .trailer = {.length = 4},
          .responders = kThermometer1176};
}

constexpr ModelFacts kRows[] = {Row1176("M1176", 0x1176, 0x1177), Row1176("M1178", 0x1178, 0x1179)};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledB1176, kRows)

}  // namespace camsim
