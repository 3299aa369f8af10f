// Simulated camera 1386 ("SIM-M1386", 768 x 512) with its USB 2 twin, as the camera shows
// it on the wire: the id 0x178B at 0xFFFF, the capability byte (request 0x10) and the
// version word at 0xFEFF; the sensor on its own I2C addresses from 0x3000 (requests 0x26
// and 0xDB); the output size at 0xA200 (width / 4) / 0xA400, two-byte samples while
// 0x0200 is set; frames once 0xEE00 is written, while 0x0A00 holds a non-zero value
// (0xFFFF free running, 2 armed for triggers); the frame length 0x4000 / 0x5000 counts
// lines of the 0x8000 line length at 27 per microsecond; the I/O block's trigger, strobe
// and sequencer registers (0xEC29 is a word of the burst time here, not the mixed
// trigger); the 68-byte trailer with the counter and a 100 MHz tick count.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr TriggerFacts kTrigger1386{.indicator = 0xEC00, .pulse = 0xEC0A, .burst = 0xEC03, .line_mode = 0xEC01,
                                    .flush = 0xB200};

constexpr ModelFacts kRows1386[] = {{.key = "M1386",
                                     .pid = 0x1386,
                                     .twin_pid = 0x1387,
                                     .sensor_space = Space::kSonyI2c,
                                     .chip_register = 0xFFFF,
                                     .chip_id = 0x178B,
                                     .version_register = 0xFEFF,
                                     .version = 0x0110,
                                     .firmware = 57,
                                     .width = 768,
                                     .height = 512,
                                     .stream = {.gate = 0x0A00},
                                     .window_registers = kWindowA200,
                                     .trigger = kTrigger1386,
                                     .pacing = {.line_clock_hz = 27000000,
                                                .frame_length_high = 0x4000,
                                                .frame_length_low = 0x5000,
                                                .line_period = 0x8000},
                                     .trailer = Trailer68(100000000)}};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledE1386, kRows1386)

}  // namespace camsim
