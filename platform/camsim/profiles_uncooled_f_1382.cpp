// Simulated camera 1382 ("SIM-M1382") and its USB 2 twin: the 800 x 620 sensor with chip
// id 0x426A behind the second register map's FPGA, written from what the camera shows on
// the wire: the id at 0xFFFF, the capability byte by request 0x10 and the revision word at
// 0xFEFF (0x0200, from which the sensor runs on its quarter clock); the output size at
// 0xA200 (width / 4) / 0xA400, two-byte samples while 0x0200 is set; the ring at 0xB600 ...
// 0xBE00, the packing words at 0x5C00 / 0x5E00 and the strobe take their writes as any
// register; frames at the fixed period once 0xEE00 is written; the I/O block's trigger
// and sequencer registers; the on-chip thermometer at 0x3E8A (low) / 0x3E8B (high); the
// 68-byte trailer with the counter and a 100 MHz tick count. A firmware-variant row
// "SIM-M1382-V01FF" answers revision 0x01FF: the full sensor clock.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr Responder kThermometer3e8a1382[] = {{Space::kRegister, 0x3E8A, ResponderKind::kTemperatureChipLow},
                                              {Space::kRegister, 0x3E8B, ResponderKind::kTemperatureChipHigh}};

constexpr ModelFacts kRows1382[] = {{.key = "M1382",
                                     .pid = 0x1382,
                                     .twin_pid = 0x1383,
                                     .chip_register = 0xFFFF,
                                     .chip_id = 0x426A,
                                     .version_register = 0xFEFF,
                                     .version = 0x0200,
                                     .firmware = 57,
                                     .width = 800,
                                     .height = 620,
                                     .window_registers = kWindowA200,
                                     .trigger = kIoBlockTrigger,
                                     .trailer = Trailer68(100000000),
                                     .responders = kThermometer3e8a1382}};

constexpr ModelFacts Revision1382(ModelFacts f, std::string_view key, uint16_t version) {
  f.key = key;
  f.twin_pid = 0;
  f.version = version;
  return f;
}

constexpr ModelFacts kVersionRows1382[] = {Revision1382(kRows1382[0], "M1382-V01FF", 0x01FF)};

constexpr const auto& kProfiles1382 = JoinedFactsProfiles<kRows1382, kVersionRows1382>::profiles;

}  // namespace

FactsFolder UncooledF1382Facts() { return {kRows1382, kProfiles1382}; }

}  // namespace camsim
