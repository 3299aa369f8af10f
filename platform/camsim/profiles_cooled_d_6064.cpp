// Simulated 6064 x 4040 cooled colour camera on the second FPGA register map of the
// large-sensor design ("SIM-M12EC" on USB 3 and its twin "SIM-M12EC-USB2"), written from
// what the camera shows on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// Chip id 0x1291 at 0xFFFF, the version word at 0xFEFF (0x0200: the FPGA with the frame
// ring registers); the sensor behind the window registers 0x1000 + page (value address
// << 8 | data); the window 0xA200 (width / 4) / 0xA400, two-byte samples while 0x0200 is
// set; 0x0A00 gates the frame output (0 holds, 0xFFFF runs), 0xEE00 starts it; frame
// length 0x4000 / 0x5000 in lines of 0x8000 ticks of 72 MHz; the I/O block's trigger
// engine with the mixed trigger at 0xEC30 and the frame-memory hold at 0xB200; the
// 68-byte trailer counting 150 ticks a microsecond; the cooler switch 0x4700, target
// 0x4800, fan 0xB100 (stopped by 0xE000), heater 0x2500 and thermometer 0x8800 on the
// thermal model.
constexpr ModelFacts SecondMapCamera(ModelFacts f) {
  f.window = SensorWindow::kAddr16Data8;
  f.chip_register = 0xFFFF;
  f.chip_id = 0x1291;
  f.version_register = 0xFEFF;
  f.version = 0x0200;
  f.stream = {.gate = 0x0A00};
  f.window_registers = kWindowA200;
  f.trigger = {.indicator = 0xEC00, .pulse = 0xEC0A, .burst = 0xEC03, .line_mode = 0xEC01, .combined = 0xEC30,
               .flush = 0xB200};
  f.pacing = {.line_clock_hz = 72000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
              .line_period = 0x8000};
  f.trailer = Trailer68(150000000);
  f.sensor = &FirstGenerationCooler<0x4700, 0x4800, 0xB100, 0x2500, 0x8800>::profile;
  return f;
}

constexpr ModelFacts kRows[] = {
    // CCooledD11.
    SecondMapCamera({.key = "M12EC", .pid = 0x12EC, .twin_pid = 0x12ED, .width = 6064, .height = 4040}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CooledD6064, kRows)

}  // namespace camsim
