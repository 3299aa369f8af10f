// The facts the 1600 x 1100 bridge-triple cameras of the uncooled group C share: the
// sensor behind the FPGA's page window, the id at 0xFF00, the feature byte and the
// version word at 0xFE00; the output size at 0x0800 (width / 4) / 0x0900 and the sample
// depth at 0x0200; frames at the fixed period once 0xEE00 is written; the I/O block's
// trigger registers; the 68-byte trailer with the counter and a 100 MHz tick count; the
// on-chip thermometer at 0x128A (low) / 0x128B (high).
#pragma once

#include "camsim/model_facts.h"

namespace camsim {

inline constexpr Responder kThermometer128a[] = {{Space::kRegister, 0x128A, ResponderKind::kTemperatureChipLow},
                                                 {Space::kRegister, 0x128B, ResponderKind::kTemperatureChipHigh}};

constexpr ModelFacts Bridge1600(ModelFacts f) {
  f.chip_register = 0xFF00;
  f.version_register = 0xFE00;
  f.version = 0x0120;
  f.firmware = 57;
  f.width = 1600;
  f.height = 1100;
  f.trigger = kIoBlockTrigger;
  f.trailer = Trailer68(100000000);
  f.responders = kThermometer128a;
  return f;
}

}  // namespace camsim
