#include "models/cmos_a/older_bridge_camera.h"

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

std::vector<Step> HeldRowSteps(std::span<const uint16_t> rows) {
  std::vector<Step> steps;
  steps.reserve(rows.size() / 2);
  for (size_t i = 0; i + 1 < rows.size(); i += 2) {
    Step s = step::Cmos(rows[i], rows[i + 1]);
    s.fail = OnFail::kReturn;
    steps.push_back(s);
  }
  return steps;
}

}  // namespace ostrel::models::cmos_a
