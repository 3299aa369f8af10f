// Simulated colour 4928 x 4928 cameras with on-camera processing on the square 0x511A
// sensor ("SIM-M13AD" on USB 3 and its twin "SIM-M13AD-USB2"), written from what the
// cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The id 0x511A at 0xFFFF and the version byte of request 0x10; no version word. The
// sensor sits behind the window (0x1000 | address >> 8, address << 8 | data); the crop
// at 0xA200 (width / 4) / 0xA400; the sample depth at 0x0200; the stream switch 0x0A00
// gates the frames (0xFFFF runs, 0 holds); frame length 0x4000 / 0x5000 in lines of the
// 0x8000 line length at 72 clocks a microsecond; the processor's registers 0xF200-0xFC00
// and 0xEE00 are plain registers. Every frame ends in the 68-byte trailer with the
// counter and a 115.2 MHz tick count.
constexpr ModelFacts kRows[] = {
    {.key = "M13AD",
     .pid = 0x13AD,
     .twin_pid = 0x13AE,
     .window = SensorWindow::kAddr16Data8,
     .chip_register = 0xFFFF,
     .chip_id = 0x511A,
     .version_register = kNoRegister,
     .firmware = 1,
     .width = 4928,
     .height = 4928,
     .stream = {.gate = 0x0A00},
     .window_registers = kWindowA200,
     .pacing = {.line_clock_hz = 72000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
                .line_period = 0x8000},
     .trailer = Trailer68(115200000)},
};

}  // namespace

CAMSIM_FACTS_FOLDER(OnboardIspCModel13AD, kRows)

}  // namespace camsim
