// What the golden traces of the 2048 x 2048 family share: both resolutions, the four
// speed levels, a region at the right edge of the sensor, over a class's own exposures
// and gains.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "models/common/cooled_golden_scenarios.h"

namespace ostrel::models::cooled_d::testing {

inline cooled_a::testing::CooledGoldenPlan GoldenPlan2048(std::vector<uint32_t> exposures_us,
                                                          std::vector<uint16_t> gains, int32_t region_bottom = 8) {
  cooled_a::testing::CooledGoldenPlan plan;
  plan.resolutions = 2;
  plan.exposures_us = std::move(exposures_us);
  plan.gains = std::move(gains);
  plan.speeds = {0, 1, 2, 3};
  plan.region = {2000, 0, 2040, region_bottom};
  return plan;
}

}  // namespace ostrel::models::cooled_d::testing
