// Simulated camera 1467 ("SIM-M1467", 800 x 600, binned 400 x 300) with its USB 2 twin: the
// 0x1605 sensor whose byte registers the camera holds at 0x1000-0x11DC, written from what
// the camera shows on the wire: the id at 0xFF00 (read every 10 ms at open), the
// capability byte by request 0x10 and the version word at 0xFE00; triple lists and single
// writes alike land in the registers (the conversion gain at 0x0C00, the line length at
// 0x0700, the frame length at 0x0500 / 0x0600, the ring at 0xB600 ... 0xBE00); the output
// size at 0x0800 (width / 4) / 0x0900, two-byte samples while 0x0200 is set; frames at the
// fixed period once 0xEE00 is written, held while the frame output 0x0100 is 0; the I/O
// block's trigger registers; the board thermometer (request 0x28); the 68-byte trailer with
// the counter and a 100 MHz tick count.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows1467[] = {{.key = "M1467",
                                     .pid = 0x1467,
                                     .twin_pid = 0x1468,
                                     .chip_register = 0xFF00,
                                     .chip_id = 0x1605,
                                     .version_register = 0xFE00,
                                     .version = 0x0104,
                                     .firmware = 57,
                                     .width = 800,
                                     .height = 600,
                                     .stream = {.gate = 0x0100},
                                     .trigger = kIoBlockTrigger,
                                     .trailer = Trailer68(100000000)}};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledE1467, kRows1467)

}  // namespace camsim
