// The settings part of this folder's golden scenarios: exposures, gains and speed levels
// one section each, as the camera receives them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "models/group2/golden_scenarios.h"

namespace ostrel::models::cmos_a {

template <class Driver>
void SweepExposureGainSpeed(Driver& d, group2::GoldenSections& g, std::initializer_list<uint16_t> gains) {
  for (uint32_t time : {0u, 10000u, 2000000u}) {
    (void)d.SetExpoTimeInternal(time);
    g.Section("exposure " + std::to_string(time) + " us");
  }
  for (uint16_t gain : gains) {
    (void)d.SetExpoGainInternal(gain);
    g.Section("gain " + std::to_string(gain));
  }
  for (uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2), uint16_t(3)}) {
    (void)d.SetSpeed(level, true);
    g.Section("speed " + std::to_string(level));
  }
}

}  // namespace ostrel::models::cmos_a
