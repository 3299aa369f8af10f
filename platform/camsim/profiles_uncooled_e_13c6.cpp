// Simulated cameras 13C6 ("SIM-M13C6"), 13B5 ("SIM-M13B5") and 13D0 ("SIM-M13D0"), each with
// its USB 2 twin: the 800 x 620 sensor with chip id 0x426A behind the FPGA's windows
// 0x1002-0x1019, written from what the cameras show on the wire. The first register map
// (13C6, 13D0): the id at 0xFF00, the capability byte by request 0x10 and the version word
// at 0xFE00, the output size at 0x0800 (width / 4) / 0x0900, the on-chip thermometer at
// 0x128A (low) / 0x128B (high). The second map (13B5): the id at 0xFFFF and the version at
// 0xFEFF, the output size at 0xA200 / 0xA400, the thermometer at 0x3E8A / 0x3E8B. Both:
// two-byte samples while 0x0200 is set; the ring at 0xB600 ... 0xBE00, the packing words
// and the strobe take their writes as any register; frames at the fixed period once
// 0xEE00 is written; the I/O block's trigger registers; the 68-byte trailer with the
// counter and a 100 MHz tick count.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr Responder kThermometer128a13c6[] = {{Space::kRegister, 0x128A, ResponderKind::kTemperatureChipLow},
                                              {Space::kRegister, 0x128B, ResponderKind::kTemperatureChipHigh}};
constexpr Responder kThermometer3e8a13c6[] = {{Space::kRegister, 0x3E8A, ResponderKind::kTemperatureChipLow},
                                              {Space::kRegister, 0x3E8B, ResponderKind::kTemperatureChipHigh}};

constexpr ModelFacts Sensor800x620MapA(std::string_view key, uint16_t pid) {
  return {.key = key,
          .pid = pid,
          .twin_pid = uint16_t(pid + 1),
          .chip_register = 0xFF00,
          .chip_id = 0x426A,
          .version_register = 0xFE00,
          .version = 0x0120,
          .firmware = 57,
          .width = 800,
          .height = 620,
          .trigger = kIoBlockTrigger,
          .trailer = Trailer68(100000000),
          .responders = kThermometer128a13c6};
}

constexpr ModelFacts Sensor800x620MapB(std::string_view key, uint16_t pid) {
  ModelFacts f = Sensor800x620MapA(key, pid);
  f.chip_register = 0xFFFF;
  f.version_register = 0xFEFF;
  f.window_registers = kWindowA200;
  f.responders = kThermometer3e8a13c6;
  return f;
}

constexpr ModelFacts kRows13c6[] = {Sensor800x620MapA("M13C6", 0x13C6), Sensor800x620MapB("M13B5", 0x13B5),
                                    Sensor800x620MapA("M13D0", 0x13D0)};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledE13c6, kRows13c6)

}  // namespace camsim
