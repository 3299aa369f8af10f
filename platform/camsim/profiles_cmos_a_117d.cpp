// Simulated cameras 117D ("SIM-M117D", 3072 x 2160) and 117C ("SIM-M117C", 3840 x 2160) as
// they show on the wire: USB 2 on endpoint 2 (events on 3); the FPGA identity by request
// 0x0C at 0xFFFF ({0x32, 0x6A, 8, 0} and {0x27, 0x4A, 8, 0}), no version read at open; the
// sensor written only through the FPGA's bridge registers 0x1000-0x1006 (FPGA writes, value
// = sensor register << 8 | data); frames while the frame output 0x0A00 is non-zero, held
// while it is 0; the output window in FPGA registers 0xA200 (units of 6 pixels, 4 while
// 117C's binned readout 0x2000 is 1; 117D never writes it) and 0xA400;
// the frame paced by its length in lines (0x4000 high, 0x5000 low) times the line length
// at 0x8000 in 36 MHz clocks; 8-bit samples, no trailer, no trigger input.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts BridgeSensor117D(std::string_view key, uint16_t pid, uint16_t chip_id, uint32_t width) {
  return {.key = key,
          .pid = pid,
          .usb3 = false,
          .frame_endpoint = 0x82,
          .event_endpoint = 0x83,
          .chip_source = ChipIdSource::kFpgaIdentity,
          .chip_register = 0xFFFF,
          .chip_id = chip_id,
          .version_register = kNoRegister,
          .width = width,
          .height = 2160,
          .stream = {.space = Space::kFpga, .enable = 0x0A00, .gate = 0x0A00},
          .window_registers = {.space = Space::kFpga, .width = 0xA200, .height = 0xA400, .unit = 6,
                               .depth = kNoRegister, .unit_mode = 0x2000, .units_by_mode = {6, 4, 6, 6}},
          .pacing = {.line_clock_hz = 36000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
                     .line_period = 0x8000}};
}

constexpr ModelFacts kRows117D[] = {BridgeSensor117D("M117D", 0x117D, 0x326A, 3072),
                                    BridgeSensor117D("M117C", 0x117C, 0x274A, 3840)};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosA117d, kRows117D)

}  // namespace camsim
