// Simulated camera 1316 ("SIM-M1316" on USB 3, "SIM-M1316-USB2"): the monochrome
// 6224 x 4168 sensor behind the pair-register FPGA, as it shows on the wire: the chip id
// 0x1291 at 0xFFFF and the capability byte by request 0x10 (no version word at open; the
// FPGA answers its version at 0xFEFF when asked); the sensor's bytes through the windows
// 0x1000-0x1007 and 0x100A; the output window in units of 4 pixels at 0xA200 and its
// height at 0xA400, two-byte samples while 0x0200 is set; frames once 0xEE00 is written,
// held while the video gate 0x0A00 is 0 in video mode; the frame paced by its length in
// lines (0x4000 high, 0x5000 low) times the line length at 0x8000 in 72 MHz clocks; the
// I/O block's trigger registers, burst count 0xEC03 and 48-bit timers; the 68-byte
// trailer with the counter and a tick count at 104.727 MHz.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows1316[] = {
    {.key = "M1316",
     .pid = 0x1316,
     .twin_pid = 0x1317,
     .chip_register = 0xFFFF,
     .chip_id = 0x1291,
     .version_register = 0xFEFF,
     .version = 0x0100,
     .firmware = 60,
     .width = 6224,
     .height = 4168,
     .stream = {.gate = 0x0A00},
     .window_registers = {.width = 0xA200, .height = 0xA400, .unit = 4},
     .trigger = kIoBlockTrigger,
     .pacing = {.line_clock_hz = 72000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
                .line_period = 0x8000},
     .trailer = Trailer68(104727000)},
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledF1316, kRows1316)

}  // namespace camsim
