// Simulated cameras 1359 (monochrome) and 135B (colour) ("SIM-M1359", "SIM-M135B" on
// USB 3 and their "-USB2" twins): the 4096 x 3000 sensor on chip id 0x541A behind the
// FPGA's sensor ports, as the cameras show it on the wire: the id at 0xFF00, the version
// word at 0xFE00 (no feature byte); the output size at 0x0800 (width / 4) / 0x0900, two-
// byte samples while 0x0200 is set; frames at the fixed period once 0xEE00 is written;
// the I/O block's trigger registers; the 68-byte trailer with the counter and a 100 MHz
// tick count; the thermometer at 0x1294 after the sensor's read pulse on page 7.
// The colour camera halves its 4 x 4 window once more (0x0E00 = 1).
#include "camsim/facts_541a.h"

namespace camsim {
namespace {

// The colour camera's 4 x 4 readout is given the 2 x 2 window (0x0800 = w / 2, 0x0900 =
// 2 h) and halves it itself while 0x0E00 = 1.
constexpr WindowFacts kWindow135b{.half_height = 0x0E00, .half_height_value = 1, .half_width_too = true};

constexpr ModelFacts kRows[] = {
    Sensor541a({.key = "M1359", .pid = 0x1359, .twin_pid = 0x135A, .width = 4096, .height = 3000}),
    Sensor541a({.key = "M135B",
                .pid = 0x135B,
                .twin_pid = 0x135C,
                .width = 4096,
                .height = 3000,
                .window_registers = kWindow135b}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledD1359, kRows)

}  // namespace camsim
