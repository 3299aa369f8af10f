// The facts the cameras on the sensor family whose identification register 0xFF00 reads
// 0x541A share, mono or with on-camera processing.
#pragma once

#include "camsim/model_facts.h"

namespace camsim {

// The on-chip thermometer: 0x1294 reads 10 T / 7.619 + 51.784 after the sensor's read
// pulse.
inline constexpr Responder kThermometer1294[] = {{Space::kRegister, 0x1294, ResponderKind::kTemperaturePortTwo}};

// The sensor behind the FPGA's page window (0x1000 + page, register << 8 | data) in bulk
// triple lists: the id at 0xFF00, the version word at 0xFE00; the output size at 0x0800
// (width / 4) / 0x0900 and the sample depth at 0x0200; the frame length lives in the
// sensor, so frames come at the fixed period once 0xEE00 is written; the I/O block's
// trigger registers (0xEC00 trigger mode, 0xEC03 frames per trigger, 0xEC0A the software
// pulse); a 68-byte trailer with the counter and a 100 MHz tick count.
constexpr ModelFacts Sensor541a(ModelFacts f) {
  f.chip_register = 0xFF00;
  f.chip_id = 0x541A;
  f.version_register = 0xFE00;
  f.version = 0x0110;
  f.firmware = 57;
  f.trigger = kIoBlockTrigger;
  f.trailer = Trailer68(100000000);
  f.responders = kThermometer1294;
  return f;
}

}  // namespace camsim
