#include "models/common/ccd_afe_tables.h"

namespace ostrel::models::cmos_b {

models::ccd::CcdWrites InitCcdAfe(bool packed_afe, uint16_t speed) {
  return packed_afe ? WalkAfeTable(kCcdAfePackedTable, kCcdAfePackedRules, speed)
                    : WalkAfeTable(kCcdAfePlainTable, kCcdAfePlainRules, speed);
}

models::ccd::CcdWrites InitCcdAfeExposure(bool packed_afe, uint16_t speed, uint32_t use_table,
                                          uint32_t exposure_count, uint32_t exposure_line,
                                          uint16_t gain_code) {
  std::optional<AfeExposure> computed;
  if (use_table == 0) computed = AfeExposure{exposure_count, exposure_line, gain_code};
  return packed_afe ? WalkAfeTable(kCcdAfeExposurePackedTable, kCcdAfePackedRules, speed, computed)
                    : WalkAfeTable(kCcdAfeExposurePlainTable, kCcdAfePlainRules, speed, computed);
}

}  // namespace ostrel::models::cmos_b
