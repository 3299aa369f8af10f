// Simulated short-wave infrared cameras of the cooled group C ("SIM-<key>" on USB 3 and
// its twin "SIM-<key>-USB2"), written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The sensor answers its model number in two registers (990: 0x1816 = 0xC0, 0x1817 =
// 0x7B; 991: 0x1816 = 0xE0) and its temperature as 12-bit eighths of a degree at
// 0x1A90 (low byte) / 0x1A91 (high nibble): 20.0 degC reads 0xA0, 0x00.
constexpr Responder kModel990[] = {{Space::kRegister, 0x1816, ResponderKind::kConstant, 0xC0},
                                   {Space::kRegister, 0x1817, ResponderKind::kConstant, 0x7B},
                                   {Space::kRegister, 0x1A90, ResponderKind::kConstant, 0xA0},
                                   {Space::kRegister, 0x1A91, ResponderKind::kConstant, 0x00}};
constexpr Responder kModel991[] = {{Space::kRegister, 0x1816, ResponderKind::kConstant, 0xE0},
                                   {Space::kRegister, 0x1817, ResponderKind::kConstant, 0x7B},
                                   {Space::kRegister, 0x1A90, ResponderKind::kConstant, 0xA0},
                                   {Space::kRegister, 0x1A91, ResponderKind::kConstant, 0x00}};

// CCooledC17, C29 (1280 x 1024), C21, C20 (640 x 512): chip id 0x990A at 0xFFFF, the
// firmware byte of request 0x10 and the version word at 0xFEFF; the sensor behind the
// window 0x1000 + page (value address << 8 | data); window 0xA200 (width / 4) / 0xA400,
// two-byte samples while 0x0200 is set; 0xEE00 starts the frames, no gate; the I/O
// block's trigger engine; the 68-byte trailer with time stamps at 74.25 MHz (C20 from
// version 0x0307 at 100 MHz).
constexpr ModelFacts Swir(ModelFacts f, uint32_t width, uint32_t height, uint64_t tick_hz) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x990A;
  f.version_register = 0xFEFF;
  f.version = 0x0308;
  f.firmware = 0x30;
  f.width = width;
  f.height = height;
  f.trigger = kIoBlockTrigger;
  f.window_registers = kWindowA200;
  f.trailer = Trailer68(tick_hz);
  f.responders = width == 1280 ? std::span<const Responder>(kModel990) : std::span<const Responder>(kModel991);
  return f;
}

// The later board (CCooledC19, C22): chip id 0x990B at 0xFF00, the version word at
// 0xFE00, commands as camera-side bursts, window 0x0800 (width / 4) / 0x0900, the sensor's
// model number at 0x1316 / 0x1317 and temperature at 0x1490 / 0x1491; time stamps at
// 100 MHz (C22 at 74.25 MHz).
constexpr Responder kBurst990[] = {{Space::kRegister, 0x1316, ResponderKind::kConstant, 0xC0},
                                   {Space::kRegister, 0x1317, ResponderKind::kConstant, 0x7B},
                                   {Space::kRegister, 0x1490, ResponderKind::kConstant, 0xA0},
                                   {Space::kRegister, 0x1491, ResponderKind::kConstant, 0x00}};
constexpr Responder kBurst991[] = {{Space::kRegister, 0x1316, ResponderKind::kConstant, 0xE0},
                                   {Space::kRegister, 0x1317, ResponderKind::kConstant, 0x7B},
                                   {Space::kRegister, 0x1490, ResponderKind::kConstant, 0xA0},
                                   {Space::kRegister, 0x1491, ResponderKind::kConstant, 0x00}};
constexpr ModelFacts SwirBurst(ModelFacts f, uint32_t width, uint32_t height, uint64_t tick_hz) {
  f = Swir(f, width, height, tick_hz);
  f.chip_register = 0xFF00;
  f.chip_id = 0x990B;
  f.version_register = 0xFE00;
  f.version = 0x0A00;
  f.window_registers = kWindow0800;
  f.responders = width == 1280 ? std::span<const Responder>(kBurst990) : std::span<const Responder>(kBurst991);
  return f;
}

constexpr ModelFacts kRows[] = {
    Swir({.key = "M13F8", .pid = 0x13F8, .twin_pid = 0x13F9}, 1280, 1024, 74250000),
    Swir({.key = "M138A", .pid = 0x138A, .twin_pid = 0x138B}, 1280, 1024, 74250000),
    Swir({.key = "M144B", .pid = 0x144B, .twin_pid = 0x144C}, 640, 512, 74250000),
    Swir({.key = "M13BF", .pid = 0x13BF, .twin_pid = 0x13C0}, 640, 512, 100000000),
    SwirBurst({.key = "M14E9", .pid = 0x14E9, .twin_pid = 0x14EA}, 1280, 1024, 100000000),
    SwirBurst({.key = "M14E7", .pid = 0x14E7, .twin_pid = 0x14E8}, 640, 512, 74250000),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CooledCSwir, kRows)

}  // namespace camsim
