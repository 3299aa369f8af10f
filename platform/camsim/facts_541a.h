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

// The colour cameras whose processor follows the sensor's 2 x 2 readout: at their 4 x 4
// index the FPGA bins the programmed window 2 x 2 once more while 0x0E00 is 1 (the mono
// cameras write 4 there and program the binned window themselves).
constexpr ModelFacts ProcessorBinned541a(ModelFacts f) {
  f = Sensor541a(f);
  f.window_registers.half_height = 0x0E00;
  f.window_registers.half_height_value = 1;
  f.window_registers.half_width_too = true;
  return f;
}

}  // namespace camsim
