// The facts the 4096 x 3000 cameras on chip id 0x304B share (both register generations).
#pragma once

#include "camsim/model_facts.h"

namespace camsim {

// The on-chip thermometer at 0x111E / 0x111F.
inline constexpr Responder kThermometer111e[] = {{Space::kRegister, 0x111E, ResponderKind::kTemperatureChipLow},
                                                 {Space::kRegister, 0x111F, ResponderKind::kTemperatureChipHigh}};

// The sensor behind the FPGA's page window: the id at 0xFF00 and the version word at
// 0xFE00 (no feature byte); the output size at 0x0800 (width / 4) / 0x0900, two-byte
// samples while 0x0200 is set and packed 12-bit pairs while 0xEF00 = 1; frames at the
// fixed period once 0xEE00 is written; the I/O block's trigger registers; the 68-byte
// trailer with the counter and a 100 MHz tick count; the thermometer above.
constexpr ModelFacts Sensor304b(ModelFacts f) {
  f.chip_register = 0xFF00;
  f.chip_id = 0x304B;
  f.version_register = 0xFE00;
  f.version = 0x0110;
  f.width = 4096;
  f.height = 3000;
  f.window_registers.packed = 0xEF00;
  f.trigger = kIoBlockTrigger;
  f.trailer = Trailer68(100000000);
  f.responders = kThermometer111e;
  return f;
}

}  // namespace camsim
