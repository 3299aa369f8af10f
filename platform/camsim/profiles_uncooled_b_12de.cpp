// The simulated full-HD colour camera on the 0x462A sensor ("SIM-M12DE" on USB 3 and
// its "-USB2" twin), on the 0x230B cameras' board generation, written from what the
// camera shows on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The sensor on its own 16-bit addresses (request 0x26); the chip id 0x462A at 0xFFFF
// and no version word; the frame count 0x0A00 gates the frames; the window at 0xA200
// (width / 8) / 0xA400, the sample depth at 0x0200; frame length 0x4000 / 0x5000 in
// lines of the 0x8000 line length at 48 MHz; four bytes after each frame, not decoded.
// The board thermometer answers request 0x28.
constexpr ModelFacts kRows[] = {
    {.key = "M12DE",
     .pid = 0x12DE,
     .twin_pid = 0x12DF,
     .chip_register = 0xFFFF,
     .chip_id = 0x462A,
     .version_register = kNoRegister,
     .width = 1920,
     .height = 1080,
     .stream = {.gate = 0x0A00},
     .window_registers = {.width = 0xA200, .height = 0xA400, .unit = 8},
     .pacing = {.line_clock_hz = 48000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
                .line_period = 0x8000},
     .trailer = {.length = 4}},
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledB12de, kRows)

}  // namespace camsim
