// Simulated camera 1384 ("SIM-M1384", 720 x 540) with its USB 2 twin 0x1385: the 0x287A
// sensor behind the FPGA's windows 0x1002-0x1012 on the alternate FPGA map, as the camera
// shows it on the wire: the id at 0xFFFF, the capability byte (request 0x10) and the
// version word at 0xFEFF; the output window in units of 4 pixels at 0xA200 and its height
// at 0xA400, two-byte samples while 0x0200 is set, frames once 0xEE00 is written; the ring
// (0xB600-0xBE00) and line packing (0x5C00 / 0x5E00) as plain registers; the I/O block's
// trigger, strobe and sequencer registers; the 68-byte trailer with the counter and a
// 100 MHz tick count.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows1384[] = {{.key = "M1384",
                                     .pid = 0x1384,
                                     .twin_pid = 0x1385,
                                     .chip_register = 0xFFFF,
                                     .chip_id = 0x287A,
                                     .version_register = 0xFEFF,
                                     .version = 0x0110,
                                     .firmware = 57,
                                     .width = 720,
                                     .height = 540,
                                     .window_registers = kWindowA200,
                                     .trigger = kIoBlockTrigger,
                                     .trailer = Trailer68(100000000)}};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledF1384, kRows1384)

}  // namespace camsim
