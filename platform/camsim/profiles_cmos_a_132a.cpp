// Simulated camera 132A ("SIM-M132A", 720 x 540) as it shows on the wire: USB 2 on
// endpoint 2 (events on 3); the FPGA identity by request 0x0C at 0xFF00 ({0x30, 0x7A, 8,
// 0}), then the FPGA version word at 0xFE00; the sensor written only through the FPGA's
// bridge registers 0x1002, 0x1003 and 0x1006; frames while the frame output 0x0A00 is
// non-zero, held while it is 0; the fixed output window in FPGA registers 0xA200 (units of
// 4 pixels) and 0xA400; the sample-depth select 0x0200 (0: 8 bits); the frame paced by its
// length in lines (0x4000 high, 0x5000 low) times the line length at 0x8000 in 27 MHz
// clocks; no trailer, no trigger input.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows132A[] = {
    {.key = "M132A",
     .pid = 0x132A,
     .usb3 = false,
     .frame_endpoint = 0x82,
     .event_endpoint = 0x83,
     .chip_source = ChipIdSource::kFpgaIdentity,
     .chip_register = 0xFF00,
     .chip_id = 0x307A,
     .version_space = Space::kFpga,
     .version_register = 0xFE00,
     .version = 0x0102,
     .width = 720,
     .height = 540,
     .stream = {.space = Space::kFpga, .enable = 0x0A00, .gate = 0x0A00},
     .window_registers = {.space = Space::kFpga, .width = 0xA200, .height = 0xA400, .unit = 4, .depth = 0x0200},
     .pacing = {.line_clock_hz = 27000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
                .line_period = 0x8000}},
};

}  // namespace

CAMSIM_FACTS_FOLDER(CmosA132a, kRows132A)

}  // namespace camsim
