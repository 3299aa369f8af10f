// Golden-trace scenarios of the 1920 x 1200 sensor on the boards with the I/O block,
// which every camera of the sensor plays: open; start in both readouts in 8 bits and
// deep; conversion gains; exposures up to one that stretches the line; gains across the
// analogue sets; bandwidths; a region and the full frame; depth; the still switch;
// sequencer entries; the trigger engine with counts, an external source, the stop and
// re-arm, continuous frames and video mode; the cooling; stop.
#pragma once

#include "models/common/cooled_golden_scenarios.h"

namespace ostrel::models::cooled_c::testing {

template <class Driver>
void RunSensor1920Scenarios(Driver& d, cooled_a::testing::GoldenSections& g) {
  cooled_a::testing::CooledGoldenPlan plan;
  plan.resolutions = 2;
  plan.conversion_gains = {0, 1, 2};
  plan.exposures_us = {0, 10000, 2000000, 300000000};
  plan.gains = {100, 950, 1900, 5000};
  plan.speeds = {0, 4, 9};
  plan.region = {100, 10, 110, 20};
  plan.heater_levels = {1, 2, 3, 4, 0};
  const auto own = [&] {
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    (void)d.SetSequencerExpoTime(2, 10000);
    g.Section("sequencer entry 2, 10000 us");
    (void)d.SetSequencerGain(2, 800);
    g.Section("sequencer entry 2, gain 800 %");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(2);
    g.Section("trigger of 2");
    d.m_trigger_source = 1;
    (void)d.SoftwareTrigger(2);
    g.Section("trigger of 2 from an external source");
    d.m_trigger_source = 5;
    (void)d.SoftwareTrigger(0);
    g.Section("stop and re-arm");
    (void)d.SoftwareTrigger(0xFFFF);
    g.Section("continuous frames");
    d.m_trigger_mode = 2;
    d.SetTriggerMode(1);
    g.Section("external trigger mode");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(2);
    g.Section("video mode");
  };
  cooled_a::testing::RunCooledGoldenScenarios(d, g, plan, own);
}

}  // namespace ostrel::models::cooled_c::testing
