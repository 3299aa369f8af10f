// Simulated CCmos cameras with directly addressed sensor registers, as they show on the
// wire: USB 2, frames on endpoint 0x82; the sensor's 8-bit registers at 16-bit addresses
// by request 0x0B, read by request 0x0A (three bytes, the word in the first two), where
// the start-up waits for its ready word; the FPGA by requests 0x0D / 0x0C: frames run
// while 0x0A00 is written 0xFFFF, the frame length in lines at 0x4000 (high) / 0x5000
// (low), the line length at 0x8000 in sensor clocks, the output window at 0xA200 (width in
// units of 4) and 0xA400 (height); one byte a pixel; no trailer.
//   M1381: 2048 x 1536, ready word 0x0900 at 0x3016, FPGA version 0x0103 at 0xFEFF
//          (the open reads it), 27 clocks a microsecond.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr Responder kReady3016[] = {{Space::kSensor, 0x3016, ResponderKind::kConstant, 0x0900}};

constexpr ModelFacts DirectCmos(ModelFacts f) {
  f.usb3 = false;
  f.frame_endpoint = 0x82;
  f.event_endpoint = 0x83;
  f.base = SensorBase::kCmos;
  f.sensor_space = Space::kSensor;
  f.chip_source = ChipIdSource::kNone;
  f.stream = {.space = Space::kFpga, .enable = 0x0A00};
  if (f.window_registers.space != Space::kFpga) {
    f.window_registers = {.space = Space::kFpga, .width = 0xA200, .height = 0xA400, .depth = kNoRegister};
  }
  f.pacing.frame_length_high = 0x4000;
  f.pacing.frame_length_low = 0x5000;
  f.pacing.line_period = 0x8000;
  return f;
}

constexpr ModelFacts kRows1381[] = {
    DirectCmos({.key = "M1381", .pid = 0x1381, .version_space = Space::kFpga, .version_register = 0xFEFF,
                .version = 0x0103, .width = 2048, .height = 1536, .pacing = {.line_clock_hz = 27000000},
                .responders = kReady3016}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosA1381, kRows1381)

}  // namespace camsim
