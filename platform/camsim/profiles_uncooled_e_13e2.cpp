// Simulated cameras 13E2 ("SIM-M13E2") and 149D ("SIM-M149D"), each with its "-USB2"
// twin: the 2848 x 2848 sensor behind the FPGA's windows 0x1002-0x101C, chip id 0x487A at
// 0xFF00 and the firmware revision word at 0xFE00 (one from which the frame memory packs
// whole frames and the 149D camera offers the sequence time stamp); register pairs
// (13E2) or bulk triples (149D); the output size at 0x0800 (width / 4) / 0x0900 and the
// sample depth at 0x0200; frames at the fixed period once 0xEE00 is written; the I/O
// block's trigger registers; the on-chip thermometer at 0x1294 after the read pulse; the
// 68-byte trailer with the counter and a tick count of 120 a microsecond.
#include "camsim/facts_541a.h"

namespace camsim {
namespace {

constexpr ModelFacts Sensor2848(std::string_view key, uint16_t pid) {
  return {.key = key,
          .pid = pid,
          .twin_pid = uint16_t(pid + 1),
          .chip_register = 0xFF00,
          .chip_id = 0x487A,
          .version_register = 0xFE00,
          .version = 0x0210,
          .firmware = 57,
          .width = 2848,
          .height = 2848,
          .trigger = kIoBlockTrigger,
          .trailer = Trailer68(120000000),
          .responders = kThermometer1294};
}

constexpr ModelFacts kRows13e2[] = {Sensor2848("M13E2", 0x13E2), Sensor2848("M149D", 0x149D)};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledE13e2, kRows13e2)

}  // namespace camsim
