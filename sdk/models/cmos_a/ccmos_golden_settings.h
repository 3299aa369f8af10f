// The settings part of the CCmos cameras' golden scenarios: exposures short, mid and long,
// three gains, each speed level and a 100 x 100 region, each its own section.
#pragma once

#include <cstdint>
#include <string>

#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_a {

template <class Driver>
void CmosSettingsSections(Driver& d, group2::GoldenSections& g) {
  for (uint32_t time : {0u, 10000u, 2000000u}) {
    (void)d.SetExpoTimeInternal(time);
    g.Section("exposure " + std::to_string(time) + " us");
  }
  for (uint16_t gain : {uint16_t(100), uint16_t(400), uint16_t(1600)}) {
    (void)d.SetExpoGainInternal(gain);
    g.Section("gain " + std::to_string(gain));
  }
  for (uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
    (void)d.SetSpeed(level, true);
    g.Section("speed " + std::to_string(level));
  }
  d.WriteRoiRegisters(d.AlignRoi({0, 0, 100, 100}));
  g.Section("region 100 x 100");
}

}  // namespace ostrel::models::cmos_a
