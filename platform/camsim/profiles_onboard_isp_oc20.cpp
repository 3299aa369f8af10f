// Simulated colour 3008 x 3000 cameras with on-camera processing on the 0x533B sensor
// ("SIM-M12C7" on USB 3 and its twin "SIM-M12C7-USB2"), written from what the cameras
// show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The chip id at 0xFFFF, a version byte by request 0x10 and the version word at 0xFEFF
// (the host reads it only when asked); the sensor behind the window (0x1000 + page,
// address << 8 | data); the window at 0xA200 (width / 4) / 0xA400 and two-byte samples
// while 0x0200 is set; the frame count 0x0A00 gates the frames (0 holds, 0xFFFF runs);
// frame length 0x4000 / 0x5000 in lines of 0x8000 clocks at 72 MHz; the processor's
// registers 0xF200-0xFC00 and 0xEE00 are plain registers; every frame ends with the
// 68-byte trailer stamped at 107 MHz.
constexpr ModelFacts kRows[] = {
    {.key = "M12C7",
     .pid = 0x12C7,
     .twin_pid = 0x12C8,
     .window = SensorWindow::kAddr16Data8,
     .chip_register = 0xFFFF,
     .chip_id = 0x533B,
     .version_register = 0xFEFF,
     .version = 0x0310,
     .firmware = 1,
     .width = 3008,
     .height = 3000,
     .stream = {.gate = 0x0A00},
     .window_registers = kWindowA200,
     .pacing = {.line_clock_hz = 72000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
                .line_period = 0x8000},
     .trailer = Trailer68(107000000)},
};

}  // namespace

CAMSIM_FACTS_FOLDER(OnboardIspOc20, kRows)

}  // namespace camsim
