// Simulated camera of the uncooled group B whose 1280 x 960 sensor (chip id 0x230A) the
// host writes on its own 16-bit addresses, with binned and skipping half modes
// ("SIM-M1007" on USB 3 and its twin "SIM-M1007-USB2"), written from what the camera
// shows on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The id at 0xFFFF and no version word; the frame-marker byte of request 0x10 is 0 (the
// firmware without the leading and trailing word: four bytes after each frame); the
// sensor on request 0x26; 0x0A00 gates the frames; the window at 0xA200 / 0xA400 in
// pixels, 640 x 480 in the half modes; frame length 0x4000 / 0x5000 in lines of 0x8000
// clocks of the full frame's 58.89 MHz.
constexpr ModelFacts kRows[] = {
    {.key = "M1007",
     .pid = 0x1007,
     .twin_pid = 0x100C,
     .chip_register = 0xFFFF,
     .chip_id = 0x230A,
     .version_register = kNoRegister,
     .firmware = 0,
     .width = 1280,
     .height = 960,
     .stream = {.gate = 0x0A00},
     .window_registers = {.width = 0xA200, .height = 0xA400, .unit = 1},
     .pacing = {.line_clock_hz = 58893780, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
                .line_period = 0x8000},
     .trailer = {.length = 4}},
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledB1007, kRows)

}  // namespace camsim
