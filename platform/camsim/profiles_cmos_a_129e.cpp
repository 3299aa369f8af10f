// Simulated camera 129E ("SIM-M129E" under 0x129E, 0x1334 and 0x1591; 1280 x 960) of the 1.2 MP sensor behind the CMOS
// cameras' FPGA, as it shows on the wire: USB 2, frames on endpoint 2 (events on 3); FPGA
// writes by request 0x0D and reads by request 0x0C; the FPGA identity 0x225A at 0xFFFF with
// the status byte 8 and the version word 0x0300 (the newer FPGA: frame size, real time and
// frame-memory flush) at 0xFEFF; frames once the frame output 0x0A00 is written non-zero,
// held while it holds 0, n frames for a count n, without end for 0xFFFF; the window in
// 2-pixel units at 0xA200 and its height at 0xA400; the frame paced by its length in lines
// (0x4000 high, 0x5000 low) times the line length at 0x8000 in 27 MHz clocks; no trailer;
// the sample width by the flow request 0x22 (not modelled: 8-bit frames); the guide port's
// requests 0x82-0x86. The sensor's pages behind 0x1002-0x1005 are FPGA writes here.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// Records 771-773 sell one camera under three product ids (0x129E, 0x1334, 0x1591): one
// row each, every one named for the key.
constexpr ModelFacts Camera129E(uint16_t pid) {
  return {.key = "M129E",
          .pid = pid,
          .usb3 = false,
          .frame_endpoint = 0x82,
          .event_endpoint = 0x83,
          .base = SensorBase::kCmos,
          .chip_source = ChipIdSource::kFpgaIdentity,
          .chip_register = 0xFFFF,
          .chip_id = 0x225A,
          .version_space = Space::kFpga,
          .version_register = 0xFEFF,
          .version = 0x0300,
          .width = 1280,
          .height = 960,
          .stream = {.space = Space::kFpga, .enable = kNoRegister, .gate = 0x0A00, .gate_counts = true},
          .window_registers = {.space = Space::kFpga, .width = 0xA200, .height = 0xA400, .unit = 2,
                               .depth = kNoRegister},
          .pacing = {.line_clock_hz = 27000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
                     .line_period = 0x8000}};
}

constexpr ModelFacts kRows129E[] = {Camera129E(0x129E), Camera129E(0x1334), Camera129E(0x1591)};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosA129e, kRows129E)

}  // namespace camsim
