// Simulated 3.1 MP CCmos cameras behind the frame-timing FPGA, as they show on the wire:
// USB 2, frames on endpoint 0x82; the sensor's 8-bit registers at 16-bit addresses by
// request 0x0B, read by request 0x0A (three bytes, the word in the first two), where the
// start-up polls its identity; the FPGA by requests 0x0D / 0x0C: frames run while 0x0A00 is
// written 0xFFFF, the frame length in lines at 0x4000 (high) / 0x5000 (low), the line length
// at 0x8000 in 27 MHz clocks, the output window at 0xA200 (width in units of 4) and 0xA400
// (height), the version word at 0xFEFF; one byte a pixel; no trailer.
//   M1430: 2048 x 1536, identity 0x0900 at sensor 0x3016, FPGA version 0x0103.
//   M1345: the same sensor and FPGA.
//   M10B9: 2048 x 1536, identity 0x0900 at sensor 0x123B, FPGA version 0x0103.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr Responder kIdentity3016[] = {{Space::kSensor, 0x3016, ResponderKind::kConstant, 0x0900}};
constexpr Responder kIdentity123B[] = {{Space::kSensor, 0x123B, ResponderKind::kConstant, 0x0900}};

constexpr ModelFacts FrameTimingCmos(ModelFacts f) {
  f.usb3 = false;
  f.frame_endpoint = 0x82;
  f.event_endpoint = 0x83;
  f.base = SensorBase::kCmos;
  f.sensor_space = Space::kSensor;
  f.chip_source = ChipIdSource::kNone;
  f.stream = {.space = Space::kFpga, .enable = 0x0A00};
  f.window_registers = {.space = Space::kFpga, .width = 0xA200, .height = 0xA400, .depth = kNoRegister};
  f.version_space = Space::kFpga;
  f.version_register = 0xFEFF;
  f.version = 0x0103;
  f.width = 2048;
  f.height = 1536;
  f.pacing.frame_length_high = 0x4000;
  f.pacing.frame_length_low = 0x5000;
  f.pacing.line_period = 0x8000;
  f.pacing.line_clock_hz = 27000000;
  return f;
}

constexpr ModelFacts kRows1430[] = {
    FrameTimingCmos({.key = "M1430", .pid = 0x1430, .responders = kIdentity3016}),
    FrameTimingCmos({.key = "M1345", .pid = 0x1345, .responders = kIdentity3016}),
    FrameTimingCmos({.key = "M10B9", .pid = 0x10B9, .responders = kIdentity123B}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosA1430, kRows1430)

}  // namespace camsim
