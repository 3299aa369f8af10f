// The simulated short-wave infrared camera of the cooled group C whose FPGA times the
// sensor itself ("SIM-M1592" on USB 3 and its twin "SIM-M1592-USB2"), written from what
// the camera shows on the wire.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

// Chip id 0x331B at 0xFF00, the version word at 0xFE00 (no firmware byte is asked for);
// the window in pixels at 0x0800 / 0x0900, two-byte samples of 14 significant bits
// while 0x0200 is set (the 14-bit form; packed 12-bit is the same 0x0200 = 1 with
// 0x1F02 = 1, which the frame source cannot tell from the wide forms, so it streams
// two-byte samples there too); 0xEE00 starts the frames, no gate; the I/O block's
// trigger engine; the 68-byte trailer counting 100 ticks a microsecond; the second
// cooler generation with its drive reading at 0x4600 on the thermal model.
constexpr ModelFacts kRows[] = {
    {.key = "M1592", .pid = 0x1592, .twin_pid = 0x1593, .chip_id = 0x331B, .version = 0x0100, .width = 1280,
     .height = 1024, .window_registers = {.unit = 1, .depth_bits = 14}, .trigger = kIoBlockTrigger,
     .trailer = Trailer68(100000000),
     .sensor = &SecondGenerationCooler<true, false>::profile},
};

}  // namespace

CAMSIM_FACTS_FOLDER(CooledCSwirFpga, kRows)

}  // namespace camsim
