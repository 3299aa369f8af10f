// Simulated cameras 122F ("SIM-M122F") and 1231 ("SIM-M1231", colour) of the 6464 x 4852
// sensor with their USB 2 twins, as they show on the wire: the chip id 0x342A at 0xFFFF, the
// capability byte by request 0x10 and the version word at 0xFEFF; the sensor's bytes through
// the write ports 0x1002-0x1019; the output size at 0xA200 (the width / 4 sent) and 0xA400,
// so the 3216 x 2426 binned readout streams as the FPGA crops it; two-byte samples while
// 0x0200 is set, frames once 0xEE00 is written; the line packing 0x5C00 / 0x5E00 and the
// readout mode 0x2000 (plain registers); the I/O block's trigger, strobe and sequencer
// registers; the on-chip thermometer at 0x148E / 0x148F; the 68-byte trailer whose tick
// count runs at 103.846 MHz.
#include "camsim/model_facts.h"

namespace camsim {
namespace {

constexpr Responder kThermometer122f[] = {{Space::kRegister, 0x148E, ResponderKind::kTemperatureChipLow},
                                          {Space::kRegister, 0x148F, ResponderKind::kTemperatureChipHigh}};

constexpr ModelFacts Sensor6464(std::string_view key, uint16_t pid) {
  return {.key = key,
          .pid = pid,
          .twin_pid = uint16_t(pid + 1),
          .chip_register = 0xFFFF,
          .chip_id = 0x342A,
          .version_register = 0xFEFF,
          .version = 0x0210,
          .firmware = 60,
          .width = 6464,
          .height = 4852,
          .window_registers = kWindowA200,
          .trigger = kIoBlockTrigger,
          .trailer = Trailer68(103846000),
          .responders = kThermometer122f};
}

constexpr ModelFacts kRows122f[] = {Sensor6464("M122F", 0x122F), Sensor6464("M1231", 0x1231)};

}  // namespace

CAMSIM_FACTS_FOLDER(UncooledF122f, kRows122f)

}  // namespace camsim
