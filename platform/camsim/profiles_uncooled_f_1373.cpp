// Simulated camera 1373 ("SIM-M1373") with its USB 2 twin: a 3840 x 2160 sensor on 16-bit
// sensor-bus addresses (single writes by request 0x26), behind an FPGA that makes the line
// and frame timing from a 30 MHz clock, as it shows on the wire: the id 0x485A at 0xFFFF,
// the capability byte by request 0x10 and the revision word at 0xFEFF; the output size at
// 0xA200 (width / 4) / 0xA400 and the sample depth at 0x0200; the readout select (0x2000),
// the frame stream (0x0A00), line and frame length (0x8000, 0x4000 / 0x5000), the ring at
// 0xB600 ... 0xBE00 and the per-line packing (0x5C00 / 0x5E00) taken as any register;
// frames at the fixed period once 0xEE00 is written; the I/O block's trigger, strobe and
// sequencer registers; the 68-byte trailer with the counter and a 100 MHz tick count. Its
// firmware has no sensor thermometer: temperatures come from the board (request 0x28).
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts kRows1373[] = {{.key = "M1373",
                                     .pid = 0x1373,
                                     .twin_pid = 0x1374,
                                     .chip_register = 0xFFFF,
                                     .chip_id = 0x485A,
                                     .version_register = 0xFEFF,
                                     .version = 0x0210,
                                     .firmware = 57,
                                     .width = 3840,
                                     .height = 2160,
                                     .window_registers = kWindowA200,
                                     .trigger = kIoBlockTrigger,
                                     .trailer = Trailer68(100000000)}};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledF1373, kRows1373)

}  // namespace camsim
