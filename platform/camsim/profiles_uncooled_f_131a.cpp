// Simulated camera 131A ("SIM-M131A", colour) and its USB 2 twin: the 2448 x 2048 sensor
// behind an older FPGA, written from what the camera shows on the wire: the id 0x264A at
// 0xFFFF, the capability byte by request 0x10 and the revision word at 0xFEFF; the output
// size at 0xA200 (width / 4) / 0xA400 and the sample depth at 0x0200; the ring (counted in
// 16-bit words) at 0xB600 ... 0xBE00, the packing words at 0x5C00 / 0x5E00 and the strobe
// at 0xEC1C ... 0xEC21 take their writes as any register; frames at the fixed period once
// 0xEE00 is written; the I/O block's trigger and sequencer registers; the on-chip
// thermometer at 0x301E (low) / 0x301F (high); the 68-byte trailer with the counter and a
// 103.846 MHz tick count.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr Responder kThermometer301e131a[] = {{Space::kRegister, 0x301E, ResponderKind::kTemperatureChipLow},
                                              {Space::kRegister, 0x301F, ResponderKind::kTemperatureChipHigh}};

constexpr ModelFacts kRows131a[] = {
    {.key = "M131A",
     .pid = 0x131A,
     .twin_pid = 0x131B,
     .chip_register = 0xFFFF,
     .chip_id = 0x264A,
     .version_register = 0xFEFF,
     .version = 0x0510,
     .firmware = 57,
     .width = 2448,
     .height = 2048,
     .window_registers = kWindowA200,
     .trigger = kIoBlockTrigger,
     .trailer = Trailer68(103846000),
     .responders = kThermometer301e131a},
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledF131a, kRows131a)

}  // namespace camsim
