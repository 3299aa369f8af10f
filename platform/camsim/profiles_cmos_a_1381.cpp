// Simulated CCmos cameras with directly addressed sensor registers, as they show on the
// wire: USB 2, frames on endpoint 0x82; the sensor's 8-bit registers at 16-bit addresses
// by request 0x0B, read by request 0x0A (three bytes, the word in the first two), where
// the start-up waits for its ready word; the FPGA by requests 0x0D / 0x0C: frames run
// while 0x0A00 is written 0xFFFF, the frame length in lines at 0x4000 (high) / 0x5000
// (low), the line length at 0x8000 in sensor clocks, the output window at 0xA200 (width in
// units of 4) and 0xA400 (height); one byte a pixel; no trailer.
//   M1381: 2048 x 1536, ready word 0x0900 at 0x3016, FPGA version 0x0103 at 0xFEFF
//          (the open reads it), 27 clocks a microsecond.
//   M13C3: the same sensor and FPGA, 2048 x 1536.
//   M1107: 2048 x 1536, ready word 0x0900 at 0x3016, the window at 0x8200 / 0x8400,
//          64 clocks a microsecond.
//   M110F: 1280 x 960, ready word 0x5700 at 0x3382, the window at 0x8200 (width in
//          pixels) / 0x8400, two-byte samples while 0x0200 is set, 56.95 clocks.
//   M1106: 1920 x 1080, ready word 0xB200 at 0x301E, the window as 110F's, 66.5 clocks.
//   M1208: 2592 x 1944, FPGA identity 0x335A at 0xFFFF (request 0x0C, status byte 8),
//          version at 0xFEFF, the window at 0xA200 in units of 8, 24 clocks.
//   M128C: 2592 x 1944, the open waits for 0x1000 at sensor register 0x3011, the window
//          at 0x8200 / 0x8400 in units of 4; readout mode 2 (0x2000) sends one line of
//          two programmed at half the width; 48 clocks.
//   M1108: 3072 x 1728, ready word 0x1000 at 0x3011 at start, the window as 128C's,
//          128 clocks.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr Responder kReady3016[] = {{Space::kSensor, 0x3016, ResponderKind::kConstant, 0x0900}};
constexpr Responder kReady3382[] = {{Space::kSensor, 0x3382, ResponderKind::kConstant, 0x5700}};
constexpr Responder kReady301E[] = {{Space::kSensor, 0x301E, ResponderKind::kConstant, 0xB200}};
constexpr Responder kReady3011[] = {{Space::kSensor, 0x3011, ResponderKind::kConstant, 0x1000}};
constexpr WindowFacts kWindow8200Pixels{.space = Space::kFpga, .width = 0x8200, .height = 0x8400, .unit = 1,
                                        .depth = 0x0200};
constexpr WindowFacts kWindow8200Units4{.space = Space::kFpga, .width = 0x8200, .height = 0x8400, .depth = kNoRegister};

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

// The open checks the FPGA identity (request 0x0C) or the sensor's ready word.
constexpr ModelFacts FpgaIdentity(ModelFacts f) {
  f.chip_source = ChipIdSource::kFpgaIdentity;
  return f;
}
constexpr ModelFacts SensorIdentity(ModelFacts f) {
  f.chip_source = ChipIdSource::kSensor;
  return f;
}

constexpr ModelFacts kRows1381[] = {
    DirectCmos({.key = "M1381", .pid = 0x1381, .version_space = Space::kFpga, .version_register = 0xFEFF,
                .version = 0x0103, .width = 2048, .height = 1536, .pacing = {.line_clock_hz = 27000000},
                .responders = kReady3016}),
    DirectCmos({.key = "M13C3", .pid = 0x13C3, .version_space = Space::kFpga, .version_register = 0xFEFF,
                .version = 0x0103, .width = 2048, .height = 1536, .pacing = {.line_clock_hz = 27000000},
                .responders = kReady3016}),
    DirectCmos({.key = "M1107", .pid = 0x1107, .version_register = kNoRegister, .width = 2048, .height = 1536,
                .window_registers = kWindow8200Units4, .pacing = {.line_clock_hz = 64000000},
                .responders = kReady3016}),
    DirectCmos({.key = "M110F", .pid = 0x110F, .version_register = kNoRegister, .width = 1280, .height = 960,
                .window_registers = kWindow8200Pixels, .pacing = {.line_clock_hz = 56950000},
                .responders = kReady3382}),
    DirectCmos({.key = "M1106", .pid = 0x1106, .version_register = kNoRegister, .width = 1920, .height = 1080,
                .window_registers = kWindow8200Pixels, .pacing = {.line_clock_hz = 66500000},
                .responders = kReady301E}),
    FpgaIdentity(DirectCmos({.key = "M1208", .pid = 0x1208, .chip_register = 0xFFFF, .chip_id = 0x335A,
                             .version_space = Space::kFpga, .version_register = 0xFEFF, .version = 0x0100,
                             .width = 2592, .height = 1944,
                             .window_registers = {.space = Space::kFpga, .width = 0xA200, .height = 0xA400,
                                                  .unit = 8, .depth = kNoRegister},
                             .pacing = {.line_clock_hz = 24000000}})),
    SensorIdentity(DirectCmos({.key = "M128C", .pid = 0x128C, .chip_register = 0x3011, .chip_id = 0x1000,
                               .version_register = kNoRegister, .width = 2592, .height = 1944,
                               .window_registers = {.space = Space::kFpga, .width = 0x8200, .height = 0x8400,
                                                    .depth = kNoRegister, .half_height = 0x2000,
                                                    .half_height_value = 2, .half_width_too = true},
                               .pacing = {.line_clock_hz = 48000000}})),
    DirectCmos({.key = "M1108", .pid = 0x1108, .version_register = kNoRegister, .width = 3072, .height = 1728,
                .window_registers = kWindow8200Units4, .pacing = {.line_clock_hz = 128000000},
                .responders = kReady3011}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosA1381, kRows1381)

}  // namespace camsim
