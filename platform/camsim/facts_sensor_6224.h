// The 6224 x 4168 sensor behind the register-pair FPGA as cameras 1316 and 1293 show it on
// the wire: the chip id 0x1291 at 0xFFFF and the capability byte by request 0x10 after the
// match (no version word at open; the FPGA answers its version at 0xFEFF when asked); the
// sensor's bytes through the write ports 0x1000-0x100A; the output window in units of 4
// pixels at 0xA200 and its height at 0xA400, two-byte samples while 0x0200 is set; frames
// once 0xEE00 is written, held while the run register 0x0A00 is 0 in video mode; the frame
// paced by its length in lines (0x4000 high, 0x5000 low) times the line length at 0x8000
// in 72 MHz clocks; the I/O block's trigger registers, burst count 0xEC03 and 48-bit
// timers; the 68-byte footer with the counter and a tick count at 104.727 MHz.
#pragma once

#include <cstdint>
#include <string_view>

#include "camsim/model_facts.h"

namespace camsim {

constexpr ModelFacts PairSensor6224(std::string_view key, uint16_t pid) {
  return {.key = key,
          .pid = pid,
          .twin_pid = uint16_t(pid + 1),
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
          .pacing = {.line_clock_hz = 72000000,
                     .frame_length_high = 0x4000,
                     .frame_length_low = 0x5000,
                     .line_period = 0x8000},
          .trailer = Trailer68(104727000)};
}

}  // namespace camsim
