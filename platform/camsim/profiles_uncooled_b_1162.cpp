// Simulated camera of the uncooled group B on the colour 1280 x 960 sensor with chip id
// 0x224A that the host writes on its own 16-bit addresses, with a binned or skipping
// half mode ("SIM-M1162" on USB 3 and its twin "SIM-M1162-USB2"), written from what the
// camera shows on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The id at 0xFFFF and no version word; the sensor on request 0x26; 0x0A00 gates the
// frames; the window at 0xA200 in units of 4 pixels and 0xA400 in lines, 640 x 480 in
// the half mode; 0x0200 holds the depth in bit 0 and the path above it (2 binned, 4
// skipping); frame length 0x4000 / 0x5000 in lines of 0x8000 clocks of 27 MHz; four
// bytes after each frame; the board thermometer on request 0x28.
constexpr ModelFacts kRows[] = {
    {.key = "M1162",
     .pid = 0x1162,
     .twin_pid = 0x1163,
     .chip_register = 0xFFFF,
     .chip_id = 0x224A,
     .version_register = kNoRegister,
     .width = 1280,
     .height = 960,
     .stream = {.gate = 0x0A00},
     .window_registers = {.width = 0xA200, .height = 0xA400, .unit = 4, .depth_mask = 1},
     .pacing = {.line_clock_hz = 27000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
                .line_period = 0x8000},
     .trailer = {.length = 4}},
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledB1162, kRows)

}  // namespace camsim
