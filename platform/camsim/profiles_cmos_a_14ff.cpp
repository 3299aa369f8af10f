// Simulated cameras 14FF ("SIM-M14FF", colour) and 1500 ("SIM-M1500", monochrome) of the
// 1920 x 1080 sensor behind the CMOS cameras' FPGA, as they show on the wire: USB 2, frames
// on endpoint 2 (events on 3); FPGA writes by request 0x0D and reads by request 0x0C; the
// FPGA identity 0x462A at 0xFFFF with the status byte 8 and the version word 0x0101 (a
// tail light fitted) at 0xFEFF; frames once the frame output 0x0A00 is written non-zero,
// held while it holds 0, n frames for a count n, without end for 0xFFFF; the window in 4-pixel units at 0xA200 and its height at 0xA400;
// the frame paced by its length in lines (0x4000 high, 0x5000 low) times the line length
// at 0x8000 in 27 MHz clocks; no trailer; the guide port's requests 0x82-0x86 and 0x81.
// The sensor's registers behind the bridge registers 0x1002-0x1006 are FPGA writes here.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts Sensor1920(std::string_view key, uint16_t pid) {
  return {.key = key,
          .pid = pid,
          .usb3 = false,
          .frame_endpoint = 0x82,
          .event_endpoint = 0x83,
          .base = SensorBase::kCmos,
          .chip_source = ChipIdSource::kFpgaIdentity,
          .chip_register = 0xFFFF,
          .chip_id = 0x462A,
          .version_space = Space::kFpga,
          .version_register = 0xFEFF,
          .version = 0x0101,
          .width = 1920,
          .height = 1080,
          .stream = {.space = Space::kFpga, .enable = kNoRegister, .gate = 0x0A00, .gate_counts = true},
          .window_registers = {.space = Space::kFpga, .width = 0xA200, .height = 0xA400, .unit = 4,
                               .depth = kNoRegister},
          .pacing = {.line_clock_hz = 27000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
                     .line_period = 0x8000}};
}

constexpr ModelFacts kRows14FF[] = {Sensor1920("M14FF", 0x14FF), Sensor1920("M1500", 0x1500)};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosA14ff, kRows14FF)

}  // namespace camsim
