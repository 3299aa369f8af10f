#include "models/common/older_bridge_camera.h"

#include <stdexcept>
#include <string>

namespace ostrel::models::cmos_a {

OpenForm IdentityWait(const IdentityByte& identity, uint8_t read_request, TimeoutLine line) {
  return {.source = ChipSource::kSensorRead,
          .chip_reg = identity.reg,
          .read_request = read_request,
          .first_wait_ms = identity.first_wait_ms,
          .interval_ms = kOlderIdIntervalMs,
          .limit_ms = kOlderIdLimitMs,
          .give_up = GiveUp::kMoreThan,
          .private_flag = false,
          .mismatch_line = false,
          .timeout_line = line,
          .id_mask = 0xFF00,
          .tag = "InitSensor"};
}

}  // namespace ostrel::models::cmos_a
