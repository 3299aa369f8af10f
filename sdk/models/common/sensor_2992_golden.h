// Golden-trace scenarios of the 2992 x 3000 sensor on the boards with the I/O block,
// which every camera of the sensor plays: open; start at every readout in 8 bits and
// deep; conversion gains; exposures up to one longer than the frame; gains; speeds; a
// region and the full frame; the cooling of the plan; then depth, low noise, black
// level, real time, the still switch, software trigger mode with its dummy frame, a
// count of 3, the long-exposure state entered and left, the long single frame, the
// re-arm, video from the long-exposure state and the continuous run; `more` adds a
// camera's own sections before the cooling.
#pragma once

#include <functional>

#include "models/common/cooled_golden_scenarios.h"

namespace ostrel::models::cooled_c::testing {

template <class Driver>
void RunSensor2992Scenarios(Driver& d, cooled_a::testing::GoldenSections& g, const std::function<void()>& more = {}) {
  cooled_a::testing::CooledGoldenPlan plan;
  plan.resolutions = 3;
  plan.exposures_us = {0, 10000, 2000000};
  plan.gains = {100, 200, 10000};
  plan.speeds = {0, 1, 2};
  plan.region = {100, 10, 110, 20};
  plan.heater_levels = {1, 2, 3, 4, 0};
  const auto own = [&] {
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    (void)d.SetLowNoise(true);
    g.Section("low noise");
    (void)d.SetLowNoise(false);
    g.Section("normal readout");
    (void)d.SetBlackLevel(20);
    g.Section("black level 20");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    (void)d.SetRealtime(0);
    g.Section("realtime off");
    (void)d.SwitchStill(1, 1, 0);
    g.Section("still switch to resolution 1");
    (void)d.SwitchStill(0, 0, 0);
    g.Section("back to resolution 0");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("trigger of 3");
    (void)d.SetExpoTimeInternal(6000000);
    g.Section("6 s: the long-exposure state");
    (void)d.SoftwareTrigger(1);
    g.Section("long single frame");
    (void)d.SetExpoTimeInternal(10000);
    g.Section("10 ms: the state left");
    (void)d.SoftwareTrigger(0);
    g.Section("trigger re-arm");
    (void)d.SetExpoTimeInternal(6000000);
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    g.Section("video mode from the long-exposure state");
    (void)d.SoftwareTrigger(0xFFFF);
    g.Section("continuous run");
    if (more) more();
  };
  cooled_a::testing::RunCooledGoldenScenarios(d, g, plan, own);
}

}  // namespace ostrel::models::cooled_c::testing
