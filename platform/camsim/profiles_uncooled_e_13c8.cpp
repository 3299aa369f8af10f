// Simulated camera 13C8 ("SIM-M13C8", 720 x 540) with its USB 2 twin: the 0x287A sensor
// behind the FPGA's windows 0x1002-0x1012, as the camera shows it on the wire: the id at
// 0xFF00, the capability byte (request 0x10) and the version word at 0xFE00; the output
// size at 0x0800 (width / 4) / 0x0900, two-byte samples while 0x0200 is set, frames once
// 0xEE00 is written; the I/O block's trigger, strobe and sequencer registers; the 68-byte
// trailer with the counter and a 100 MHz tick count.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows13c8[] = {{.key = "M13C8",
                                     .pid = 0x13C8,
                                     .twin_pid = 0x13C9,
                                     .chip_register = 0xFF00,
                                     .chip_id = 0x287A,
                                     .version_register = 0xFE00,
                                     .version = 0x0110,
                                     .firmware = 57,
                                     .width = 720,
                                     .height = 540,
                                     .trigger = kIoBlockTrigger,
                                     .trailer = Trailer68(100000000)}};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledE13c8, kRows13c8)

}  // namespace camsim
