// Simulated cameras 1479 (monochrome) and 1477 (colour), each with its USB 2 twin: the
// 5120 x 5120 sensor whose registers 0x00-0xFF are FPGA registers 0x1000 + n, as the
// camera shows it on the wire: the id 0x0505 at 0xFF00, the capability byte (request 0x10)
// and the version word at 0xFE00; the output size at 0x0800 (width / 4) / 0x0900, two-byte
// samples while 0x0200 is set, frames at the fixed period once 0xEE00 is written; the I/O
// block's trigger, strobe and sequencer registers; the 68-byte trailer with the counter
// and a 100 MHz tick count.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts Row1479(std::string_view key, uint16_t pid, uint16_t twin) {
  return {.key = key,
          .pid = pid,
          .twin_pid = twin,
          .chip_register = 0xFF00,
          .chip_id = 0x0505,
          .version_register = 0xFE00,
          .version = 0x0110,
          .firmware = 57,
          .width = 5120,
          .height = 5120,
          .trigger = kIoBlockTrigger,
          .trailer = Trailer68(100000000)};
}

constexpr ModelFacts kRows1479[] = {Row1479("M1479", 0x1479, 0x147A), Row1479("M1477", 0x1477, 0x1478)};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledD1479, kRows1479)

}  // namespace camsim
