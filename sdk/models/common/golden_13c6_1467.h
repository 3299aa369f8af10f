// The golden-trace sections the 800 x 620, 800 x 600 and 720 x 540 cameras add after the
// bridge cameras' scenario: external trigger with the mixed flag and a count, a start in
// software trigger mode, stop; and the 720 x 540 cameras' whole scenario.
#pragma once

#include "models/common/bridge_golden_scenarios.h"

namespace ostrel::models::uncooled_e::testing {

template <class Driver>
void TriggerGoldenSections(Driver& d, group2::GoldenSections& g) {
  d.m_trigger_mode = 2;
  d.m_trigger_source = 0;
  d.m_mixed_trigger = 1;
  d.SetTriggerMode(0);
  g.Section("external trigger mode, mixed");
  (void)d.SoftwareTrigger(5);
  g.Section("5 frames, mixed");
  d.m_trigger_mode = 1;
  d.m_mixed_trigger = 0;
  (void)d.StartCamera(0);
  (void)d.StartSensor();
  g.Section("start in software trigger mode");
  (void)d.StopCamera();
  g.Section("stop");
}

// The 720 x 540 cameras' whole scenario: the bridge cameras' sections, the region
// (16, 8, 272, 40) and back, then the trigger sections above.
template <class Driver>
void Golden720x540Sections(Driver& d, group2::GoldenSections& g) {
  uncooled_c::testing::BridgeGoldenSections(d, g, 1, {0, 10000, 1000000, 4000000});
  d.WriteRoiRegisters(d.AlignRoi({16, 8, 272, 40}));
  g.Section("region {16, 8, 272, 40}");
  d.WriteRoiRegisters({});
  g.Section("full frame");
  TriggerGoldenSections(d, g);
}

}  // namespace ostrel::models::uncooled_e::testing
