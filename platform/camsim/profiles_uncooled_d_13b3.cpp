// Simulated cameras of the 1440 x 1080 family of the uncooled group D ("SIM-M13B3",
// "SIM-M14C0", "SIM-M13B1", "SIM-M14BE" and their "-USB2" twins), written from what the
// cameras show on the wire: the chip id 0x273A at 0xFFFF, the revision byte by request
// 0x10 and the version word at 0xFEFF; the sensor behind the FPGA's page bridge (0x1000 +
// page, address << 8 | data); the output window at 0xA200 (width / 4) / 0xA400; the
// sample depth at 0x0200; frames at the fixed period once 0xEE00 is written; the I/O
// block's trigger registers; the 68-byte trailer with its 100 MHz time stamp.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts Family13b3(ModelFacts f) {
  f.chip_register = 0xFFFF;
  f.chip_id = 0x273A;
  f.version_register = 0xFEFF;
  f.version = 0x0500;
  f.firmware = 57;
  f.width = 1440;
  f.height = 1080;
  f.window_registers = kWindowA200;
  f.trigger = kIoBlockTrigger;
  f.trailer = Trailer68(100000000);
  return f;
}

constexpr ModelFacts kRows[] = {
    Family13b3({.key = "M13B3", .pid = 0x13B3, .twin_pid = 0x13B4}),
    Family13b3({.key = "M14C0", .pid = 0x14C0, .twin_pid = 0x14C1}),
    Family13b3({.key = "M13B1", .pid = 0x13B1, .twin_pid = 0x13B2}),
    Family13b3({.key = "M14BE", .pid = 0x14BE, .twin_pid = 0x14BF}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledD13b3, kRows)

}  // namespace camsim
