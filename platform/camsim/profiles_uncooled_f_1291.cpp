// Simulated cameras 1291 ("SIM-M1291", colour) and 128F ("SIM-M128F") of the 9568 x 6380
// sensor with their USB 2 twins, as they show on the wire: the chip id 0x1291 at 0xFFFF and
// the capability byte by request 0x10 (no version read at open); the sensor's bytes through
// the ports 0x1000 + bank; the output window in units of 4 pixels at 0xA200 and its height
// at 0xA400, two-byte samples while 0x0200 is set; frames once 0xEE00 is written, held while
// the run gate 0x0A00 is 0 in video mode; the frame paced by its length in lines (0x4000
// high, 0x5000 low) times the line length at 0x8000 in 72 MHz clocks; the I/O block's trigger
// registers, burst count 0xEC03 and timers; the 68-byte trailer with the counter and a tick
// count at 104.727 MHz.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts Sensor9568(std::string_view key, uint16_t pid) {
  return {.key = key,
          .pid = pid,
          .twin_pid = uint16_t(pid + 1),
          .chip_register = 0xFFFF,
          .chip_id = 0x1291,
          .version_register = 0xFEFF,
          .version = 0x0100,
          .firmware = 60,
          .width = 9568,
          .height = 6380,
          .stream = {.gate = 0x0A00},
          .window_registers = {.width = 0xA200, .height = 0xA400, .unit = 4},
          .trigger = kIoBlockTrigger,
          .pacing = {.line_clock_hz = 72000000, .frame_length_high = 0x4000, .frame_length_low = 0x5000,
                     .line_period = 0x8000},
          .trailer = Trailer68(104727000)};
}

constexpr ModelFacts kRows1291[] = {Sensor9568("M1291", 0x1291), Sensor9568("M128F", 0x128F)};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledF1291, kRows1291)

}  // namespace camsim
