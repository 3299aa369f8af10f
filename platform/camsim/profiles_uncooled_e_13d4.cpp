// Simulated cameras 13D4 ("SIM-M13D4", monochrome), 140A ("SIM-M140A", colour) and 13D2
// ("SIM-M13D2", colour with the camera-side processor), each with its USB 2 twin: the
// 2448 x 2048 sensor behind the FPGA's windows 0x1002-0x1012, written from what the
// camera shows on the wire: the id 0x264A at 0xFF00, the capability byte by request 0x10
// and the revision word at 0xFE00 (one from which the capability word carries 0x28); the
// output size at 0x0800 (width / 4) / 0x0900 and the sample depth at 0x0200; the ring at
// 0xB600 ... 0xBE00 and the strobe at 0xEC1C ... 0xEC21 take their writes as any
// register; frames at the fixed period once 0xEE00 is written; the I/O block's trigger
// registers; the on-chip thermometer at 0x111E (low) / 0x111F (high); the 68-byte trailer
// with the counter and a 100 MHz tick count.
#include "camsim/facts_304b.h"

namespace camsim {
namespace {

constexpr ModelFacts Sensor2448Of13d4(std::string_view key, uint16_t pid) {
  return {.key = key,
          .pid = pid,
          .twin_pid = uint16_t(pid + 1),
          .chip_register = 0xFF00,
          .chip_id = 0x264A,
          .version_register = 0xFE00,
          .version = 0x0510,
          .firmware = 57,
          .width = 2448,
          .height = 2048,
          .trigger = kIoBlockTrigger,
          .trailer = Trailer68(100000000),
          .responders = kThermometer111e};
}

constexpr ModelFacts kRows13d4[] = {Sensor2448Of13d4("M13D4", 0x13D4), Sensor2448Of13d4("M140A", 0x140A),
                                    Sensor2448Of13d4("M13D2", 0x13D2)};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledE13d4, kRows13d4)

}  // namespace camsim
