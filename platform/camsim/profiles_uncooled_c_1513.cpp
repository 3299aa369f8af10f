// Simulated cameras of the 3200 x 2200 and 1600 x 1100 family ("SIM-M1513", "SIM-M1483",
// "SIM-M150D", "SIM-M1481" on USB 3 and their "-USB2" twins), written from what the
// cameras show on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// The sensor behind the FPGA's page window (0x1000 + page, offset << 8 | data) in bulk
// triple lists: the chip id at 0xFF00, the version word at 0xFE00; the output size at
// 0x0800 (width / 4) / 0x0900 and the sample depth at 0x0200 (the colour members' RGB
// output at 0x1F01); frames at the fixed period once 0xEE00 is written; the I/O block's
// trigger registers; a 68-byte trailer with the counter and a 100 MHz tick count.
constexpr ModelFacts Family1513(ModelFacts f, bool colour) {
  f.chip_register = 0xFF00;
  f.version_register = 0xFE00;
  f.version = 0x0110;
  f.firmware = 57;
  f.trigger = kIoBlockTrigger;
  f.trailer = Trailer68(100000000);
  if (colour) f.window_registers.rgb = 0x1F01;
  return f;
}

constexpr ModelFacts kRows[] = {
    Family1513({.key = "M1513", .pid = 0x1513, .twin_pid = 0x1514, .chip_id = 0x428A, .width = 3200, .height = 2200},
               false),
    Family1513({.key = "M1483", .pid = 0x1483, .twin_pid = 0x1484, .chip_id = 0x432A, .width = 1600, .height = 1100},
               true),
    Family1513({.key = "M150D", .pid = 0x150D, .twin_pid = 0x150E, .chip_id = 0x425A, .width = 1584, .height = 1100},
               true),
    Family1513({.key = "M1481", .pid = 0x1481, .twin_pid = 0x1482, .chip_id = 0x428A, .width = 3200, .height = 2200},
               true),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledC1513, kRows)

}  // namespace camsim
