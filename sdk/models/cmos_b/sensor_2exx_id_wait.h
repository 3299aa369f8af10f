// The 14 MP 0x2Exx sensor's id wait, the same behind either port: register 0x0000 read
// with the model's read request every 50 ms, any id of high byte 0x2E, giving up after
// more than 3 s with the short time-out line and the last id (0xFFFF for a sensor whose
// last read failed). Nothing is written to the sensor before it ends.
#pragma once

#include <cstdint>

#include "models/frame/open_form.h"

namespace ostrel::models::cmos_b {

inline OpenForm SensorIdWait2Exx(uint8_t read_request) {
  return {.legacy_init = false,
          .source = ChipSource::kSensorRead,
          .chip_reg = 0x0000,
          .read_request = read_request,
          .first_wait_ms = 0,
          .interval_ms = 50,
          .limit_ms = 3000,
          .give_up = GiveUp::kMoreThan,
          .private_flag = false,
          .mismatch_line = false,
          .timeout_line = TimeoutLine::kShort,
          .id_mask = 0xFF00,
          .tag = "InitSensor",
          .failed_read_id = 0xFFFF};
}

}  // namespace ostrel::models::cmos_b
