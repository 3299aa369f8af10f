// Golden-trace sections the group-B classes share after the common cooled scenarios:
// the bandwidth percentages, the two sample depths and real time, the still switch, and
// the trigger modes (the continuous run, external trigger mixed, back to video).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "models/common/cooled_golden_scenarios.h"

namespace ostrel::models::cooled_b::testing {

using cooled_a::testing::GoldenSections;

// At 10 frames a second, one section per percentage.
template <class Driver>
void BandwidthSections(Driver& d, GoldenSections& g, std::initializer_list<uint8_t> percents) {
  d.m_precise = 100;
  for (const uint8_t percent : percents) {
    (void)d.SetBandwidth(percent, false);
    g.Section("bandwidth " + std::to_string(percent) + " %");
  }
}

template <class Driver>
void DepthAndRealtimeSections(Driver& d, GoldenSections& g) {
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  g.Section("deep samples");
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  g.Section("8-bit samples");
  (void)d.SetRealtime(1);
  g.Section("realtime on");
  (void)d.SetRealtime(0);
  g.Section("realtime off");
}

// Into a still at `resolution` and back to video at resolution 0.
template <class Driver>
void StillSections(Driver& d, GoldenSections& g, uint8_t resolution) {
  (void)d.SwitchStill(resolution, 1, 0);
  g.Section("still");
  (void)d.SwitchStill(0, 0, 0);
  g.Section("back to video");
}

template <class Driver>
void ContinuousRunSection(Driver& d, GoldenSections& g) {
  (void)d.SoftwareTrigger(0xFFFF);
  g.Section("continuous run");
}

// The continuous run, external trigger mixed from video, and video from external.
template <class Driver>
void TriggerModeSections(Driver& d, GoldenSections& g) {
  ContinuousRunSection(d, g);
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  d.SetTriggerMode(0);
  g.Section("external trigger, mixed");
  d.m_trigger_mode = 0;
  d.m_mixed_trigger = 0;
  d.SetTriggerMode(2);
  g.Section("video again");
}

}  // namespace ostrel::models::cooled_b::testing
