// Simulated cooled 9552 x 6336 camera with trigger delays and frame statistics on the
// second FPGA register map ("SIM-M138C" on USB 3 and its twin "SIM-M138C-USB2"), written
// from what the camera shows on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// Chip id 0x1291 at 0xFFFF, the firmware byte of request 0x10, then the version word at
// 0xFEFF (521: the FPGA with the frame ring); the sensor behind the window registers
// 0x1000 + page (value address << 8 | data); the window 0xA200 (width / 4) / 0xA400,
// two-byte samples while 0x0200 is set; 0x0A00 gates the frame output (0 holds, 0xFFFF
// runs), 0xEE00 starts it; frame length 0x4000 / 0x5000 in lines of 0x8000 ticks of
// 72 MHz; the I/O block's trigger engine with the mixed trigger at 0xEC30 and the
// frame-memory hold at 0xB200; the 196-byte trailer with the counter at 48 and ticks of
// 104.727 MHz at 56 (its statistics words stay 0: a camera without them answers the
// mean -1).
constexpr TrailerLayout Trailer196() {
  TrailerLayout t;
  t.length = 196;
  t.sequence = {48, false, 4};
  t.timestamp = {56, false, 8};
  t.tick_hz = 104727000;
  return t;
}

// The cooler switch 0x4700, target 0x4800, the start stage 0xB100 (its fan), stopped by
// 0xE000, heater 0x2500, thermometer 0x8800 and the cooler drive 0x8300 on the thermal
// model.
struct CoolerCd14 {
  static constexpr std::array<ThermalRegister, 2> readings = {
      {{Space::kRegister, 0x8800, ThermalReading::kTenths},
       {Space::kRegister, 0x8300, ThermalReading::kDriveMillivolts}}};
  static constexpr std::array<ThermalControl, 5> controls = {{
      {Space::kRegister, 0x4700, ThermalAction::kCoolerEnable},
      {Space::kRegister, 0x4800, ThermalAction::kTarget},
      {Space::kRegister, 0xB100, ThermalAction::kFanStart},
      {Space::kRegister, 0xE000, ThermalAction::kFanStop},
      {Space::kRegister, 0x2500, ThermalAction::kHeater},
  }};
  static constexpr SensorProfile profile = {readings, controls};
};

// The sensor check 0x8219 reads 9; the cooler target the camera holds, -15.0 degC; the
// chamber's pair 0xDD00 / 0xDD01 at -5.2 degC (0xFFCC) and 41 %, the ambient pair
// 0xDD02 / 0xDD03 at 23.5 degC and 55 %.
constexpr Responder kAnswers[] = {
    {Space::kRegister, 0x8219, ResponderKind::kConstant, 9},
    {Space::kRegister, 0x5100, ResponderKind::kConstant, 0xFF6A},
    {Space::kRegister, 0xDD00, ResponderKind::kConstant, 0xFFCC},
    {Space::kRegister, 0xDD01, ResponderKind::kConstant, 41},
    {Space::kRegister, 0xDD02, ResponderKind::kConstant, 235},
    {Space::kRegister, 0xDD03, ResponderKind::kConstant, 55},
};

constexpr ModelFacts kRows[] = {
    {.key = "M138C",
     .pid = 0x138C,
     .twin_pid = 0x138D,
     .window = SensorWindow::kAddr16Data8,
     .chip_register = 0xFFFF,
     .chip_id = 0x1291,
     .version_register = 0xFEFF,
     .version = 521,
     .firmware = 56,
     .width = 9552,
     .height = 6336,
     .stream = {.gate = 0x0A00},
     .window_registers = kWindowA200,
     .trigger = {.indicator = 0xEC00, .pulse = 0xEC0A, .burst = 0xEC03, .line_mode = 0xEC01, .combined = 0xEC30,
                 .flush = 0xB200},
     .pacing = {.line_clock_hz = 72000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
                .line_period = 0x8000},
     .trailer = Trailer196(),
     .responders = kAnswers,
     .sensor = &CoolerCd14::profile},
};

}  // namespace

CAMSIM_FACTS_FOLDER(CooledDCd14, kRows)

}  // namespace camsim
