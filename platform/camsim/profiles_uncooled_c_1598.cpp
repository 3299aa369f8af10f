// Simulated colour cameras 1598 ("SIM-M1598", "SIM-M1598-USB2"), 1371 (under product ids
// 0x1371 and 0x136F, each with its USB 2 twin) and 14D7 ("SIM-M14D7", "SIM-M14D7-USB2"):
// 1920 x 1200 sensors whose frame timing the FPGA generates, written from what the
// cameras show on the wire: the chip id at 0xFFFF (0x249B; 0x174A on 14D7), the version
// word at 0xFEFF; the output width in units of 4 pixels and the height at 0x0800 / 0x0900
// (1598) or 0xA200 / 0xA400, the sample depth at 0x0200; frames at the fixed period once
// 0xEE00 is written; the I/O block's trigger registers; the 68-byte trailer with the
// counter and a tick count at 100 MHz (103.33 MHz on 14D7).
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr ModelFacts Camera1598(ModelFacts f) {
  f.chip_register = 0xFFFF;
  f.version_register = 0xFEFF;
  f.width = 1920;
  f.height = 1200;
  f.trigger = kIoBlockTrigger;
  if (f.chip_id == 0) f.chip_id = 0x249B;
  if (f.version == 0) f.version = 0x0105;
  if (f.trailer.length == 0) f.trailer = Trailer68(100000000);
  return f;
}

constexpr ModelFacts kRows[] = {
    Camera1598({.key = "M1598", .pid = 0x1598, .twin_pid = 0x1599}),
    Camera1598({.key = "M1371", .pid = 0x1371, .twin_pid = 0x1372, .window_registers = kWindowA200}),
    Camera1598({.key = "M1371", .pid = 0x136F, .twin_pid = 0x1370, .window_registers = kWindowA200}),
    Camera1598({.key = "M14D7",
                .pid = 0x14D7,
                .twin_pid = 0x14D8,
                .chip_id = 0x174A,
                .version = 0x0210,
                .window_registers = kWindowA200,
                .trailer = Trailer68(103330000)}),
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledC1598, kRows)

}  // namespace camsim
