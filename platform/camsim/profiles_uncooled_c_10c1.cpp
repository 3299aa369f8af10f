// Simulated colour 1280 x 960 cameras of the uncooled group C: the one whose sensor is
// reached only over its own I2C bus ("SIM-M10C1" on USB 3 and its twin "SIM-M10C1-USB2")
// and the one that reaches it through the FPGA's bridge ("SIM-M1596", "SIM-M1596-USB2"),
// written from what the cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The sensor on its own 16-bit addresses (request 0x26 writes, 0x27 reads {value,
// status}) reads 0x67 at 0x3054, checked at every start (the open reads nothing); the
// version word at 0xFEFF; the window at 0xA200 (width / 4) / 0xA400; the frame count
// 0x0A00 gates the frames; frame length 0x4000 / 0x5000 in lines of the 0x8000 line
// length at 24.61 MHz; four bytes after each frame, not decoded.
constexpr ModelFacts kRows[] = {
    {.key = "M10C1",
     .pid = 0x10C1,
     .twin_pid = 0x10CE,
     .sensor_space = Space::kSonyI2c,
     .chip_source = ChipIdSource::kSensor,
     .chip_register = 0x3054,
     .chip_id = 0x67,
     .version_register = 0xFEFF,
     .version = 0x0100,
     .width = 1280,
     .height = 960,
     .stream = {.gate = 0x0A00},
     .window_registers = kWindowA200,
     .pacing = {.line_clock_hz = 24610000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
                .line_period = 0x8000},
     .trailer = {.length = 4}},
    // The sensor behind the bridge (0x1002 / 0x1003 / 0x1004 for its 0x30xx / 0x31xx /
    // 0x32xx, address low byte << 8 | data), kept as the camera's registers; the id
    // 0x230B at 0xFF00, checked at every start (the open reads only the version word at
    // 0xFE00); the window, gate and frame length as 10C1's, in lines at 24.609 MHz; 12
    // bytes after each frame, not decoded.
    {.key = "M1596",
     .pid = 0x1596,
     .twin_pid = 0x1597,
     .chip_register = 0xFF00,
     .chip_id = 0x230B,
     .version_register = 0xFE00,
     .version = 0x0210,
     .width = 1280,
     .height = 960,
     .stream = {.gate = 0x0A00},
     .window_registers = kWindowA200,
     .pacing = {.line_clock_hz = 24609000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
                .line_period = 0x8000},
     .trailer = {.length = 12}},
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledC10c1, kRows)

}  // namespace camsim
