// Simulated camera 1284 ("SIM-M1284", colour, and "SIM-M1284-USB2") of the 3200 x 2200
// sensor, as it shows on the wire: the chip id 0x428A at 0xFFFF, the capability byte by
// request 0x10 and the version word at 0xFEFF (0x0700 here: frame slots counted in bytes;
// tests plug others); the sensor's bytes through the write ports 0x1002-0x1019; the output
// size at 0xA200 (the width / 4 sent) and 0xA400, so the 1584 x 1100 binned readout streams
// as the FPGA crops it; two-byte samples while 0x0200 is set, frames once 0xEE00 is
// written; the frame memory's slot and ring registers 0xB600-0xBE00, the line packing
// 0x5C00 / 0x5E00 and the readout mode 0x2000 (plain registers); the I/O block's trigger,
// strobe and sequencer registers; the on-chip thermometer at 0x3E8A / 0x3E8B; the 68-byte
// trailer whose tick count runs at 103.846 MHz, from version 0x0700 at 100 MHz.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr Responder kThermometer1284[] = {{Space::kRegister, 0x3E8A, ResponderKind::kTemperatureChipLow},
                                          {Space::kRegister, 0x3E8B, ResponderKind::kTemperatureChipHigh}};
constexpr VersionTrailer kLater1284[] = {{.from_version = 0x0700, .layout = Trailer68(100000000)}};

constexpr ModelFacts kRows1284[] = {
    {.key = "M1284",
     .pid = 0x1284,
     .twin_pid = 0x1285,
     .chip_register = 0xFFFF,
     .chip_id = 0x428A,
     .version_register = 0xFEFF,
     .version = 0x0700,
     .firmware = 60,
     .width = 3200,
     .height = 2200,
     .window_registers = kWindowA200,
     .trigger = kIoBlockTrigger,
     .trailer = Trailer68(103846000),
     .later_trailers = kLater1284,
     .responders = kThermometer1284},
};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledF1284, kRows1284)

}  // namespace camsim
