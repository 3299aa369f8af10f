// Simulated 9568 x 6380 cameras of the cooled group D on the second FPGA register map
// ("SIM-M12E8" colour, "SIM-M12EA" monochrome, on USB 3, and their twins
// "SIM-<key>-USB2"), written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// Chip id 0x1291 at 0xFFFF, the firmware byte of request 0x10, then the version word
// at 0xFEFF; the sensor behind the window registers 0x1000 + page (value address << 8 |
// data); the window 0xA200 (width / 4) / 0xA400, two-byte samples while 0x0200 is set;
// 0x0A00 gates the frame output (0 holds, 0xFFFF runs), 0xEE00 starts it; frame length
// 0x4000 / 0x5000 in lines of 0x8000 ticks of 72 MHz; the I/O block's trigger engine
// (external triggers let software ones through at 0xEC30); the 68-byte trailer; the
// cooler switch 0x4700, target 0x4800, fan 0xB100 (stopped by 0xE000), heater 0x2500
// and thermometer 0x8800 on the thermal model.
constexpr TriggerFacts kTrigger9568{.indicator = 0xEC00, .pulse = 0xEC0A, .burst = 0xEC03, .line_mode = 0xEC01,
                                    .combined = 0xEC30, .flush = 0xB200};

constexpr ModelFacts Sensor9568(ModelFacts f) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x1291;
  f.version_register = 0xFEFF;
  f.width = 9568;
  f.height = 6380;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.trigger = kTrigger9568;
  f.pacing = {.line_clock_hz = 72000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.sensor = &FirstGenerationCooler<0x4700, 0x4800, 0xB100, 0x2500, 0x8800>::profile;
  return f;
}

// The monochrome camera's chamber: -10.0 degC (word 13107, 350 of 1750 steps over -45.0)
// at 50.0 % (word 29360, 560 of 1250 steps over -6.0).
constexpr ChamberSensor kChamber{.temperature_raw = 13107, .humidity_raw = 29360};

// Its uptime counter at 0x1F05-0x1F08, most significant word first: 10,000,000,000
// counts of 50 kHz, 200,000 s.
constexpr Responder kUptime[] = {
    {Space::kRegister, 0x1F05, ResponderKind::kConstant, 0x0000},
    {Space::kRegister, 0x1F06, ResponderKind::kConstant, 0x0002},
    {Space::kRegister, 0x1F07, ResponderKind::kConstant, 0x540B},
    {Space::kRegister, 0x1F08, ResponderKind::kConstant, 0xE400},
};

constexpr ModelFacts kRows[] = {
    // CCooledD12: FPGA 0x0201 with the frame ring, firmware from feature level 56 on,
    // 100 ticks a microsecond.
    Sensor9568({.key = "M12E8", .pid = 0x12E8, .twin_pid = 0x12E9, .version = 0x0201, .firmware = 56,
                .trailer = Trailer68(100000000)}),
    // CCooledD13: FPGA 0x0106 with the uptime counter, an earlier firmware, 104.727 ticks
    // a microsecond.
    Sensor9568({.key = "M12EA", .pid = 0x12EA, .twin_pid = 0x12EB, .version = 0x0106, .firmware = 40,
                .trailer = Trailer68(104727000), .responders = kUptime, .chamber = &kChamber}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CooledD9568, kRows)

}  // namespace camsim
