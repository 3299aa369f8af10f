// Simulated camera 1286 ("SIM-M1286") of the 3200 x 2200 sensor with its USB 2 twin, as it
// shows on the wire: the chip id 0x428A at 0xFFFF, the capability byte by request 0x10 and
// the version word at 0xFEFF; the sensor's bytes through the write ports 0x1002-0x1019; the
// output size at 0xA200 (the width / 4) and 0xA400, in the full readout or the binned
// 1584 x 1100 one alike; two-byte samples while 0x0200 is set, frames once 0xEE00 is
// written; the frame memory's slot and ring registers 0xB600-0xBE00 and the line packing
// 0x5C00 / 0x5E00 (plain registers); the I/O block's trigger, strobe and sequencer registers;
// the on-chip thermometer at 0x3E8A / 0x3E8B; the 68-byte trailer whose tick count runs at
// 103.846 MHz below FPGA version 0x0700 and at 100 MHz from it.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr Responder kThermometer1286[] = {{Space::kRegister, 0x3E8A, ResponderKind::kTemperatureChipLow},
                                          {Space::kRegister, 0x3E8B, ResponderKind::kTemperatureChipHigh}};
constexpr WindowFacts kWindow1286{.width = 0xA200, .height = 0xA400};
constexpr VersionTrailer kLaterTrailer1286[] = {{0x0700, Trailer68(100000000)}};

constexpr ModelFacts kRows1286[] = {{.key = "M1286",
                                     .pid = 0x1286,
                                     .twin_pid = 0x1287,
                                     .chip_register = 0xFFFF,
                                     .chip_id = 0x428A,
                                     .version_register = 0xFEFF,
                                     .version = 0x0700,
                                     .firmware = 60,
                                     .width = 3200,
                                     .height = 2200,
                                     .window_registers = kWindow1286,
                                     .trigger = kIoBlockTrigger,
                                     .trailer = Trailer68(103846000),
                                     .later_trailers = kLaterTrailer1286,
                                     .responders = kThermometer1286}};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledF1286, kRows1286)

}  // namespace camsim
