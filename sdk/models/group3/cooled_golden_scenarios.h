// The golden-trace sections CM2906, CM2908 and CM2910 share: the sequencer; software
// trigger mode with a count of 3, the loop and the cancel (and a model's own section
// before video mode comes back); the cooler with its target, fan and heater, and the
// temperature; stop and close.
#pragma once

#include <functional>
#include <string>

#include "models/common/golden_scenarios.h"

namespace ostrel::models::group3::testing {

template <class Driver>
void SequencerSection(Driver& d, group2::GoldenSections& g) {
  (void)d.SetSequencerMode(1);
  (void)d.SetSequencerExpoTime(2, 70000);
  (void)d.SetSequencerGain(2, 150);
  (void)d.SetSequencerMode(0);
  g.Section("sequencer");
}

// `armed` runs in software trigger mode after the cancel (none: nothing).
template <class Driver>
void TriggerSections(Driver& d, group2::GoldenSections& g,
                     const std::function<void(Driver&, group2::GoldenSections&)>& armed = {}) {
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  g.Section("software trigger mode");
  (void)d.SoftwareTrigger(3);
  g.Section("trigger 3");
  (void)d.SoftwareTrigger(0xFFFF);
  g.Section("loop trigger");
  (void)d.SoftwareTrigger(0);
  g.Section("cancel");
  if (armed) armed(d, g);
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  g.Section("video mode");
}

// The cooler on at -10.0, the fan at `fan` and the heater at `heat`, the temperature,
// then stop and close (`close` releases the driver).
template <class Driver>
void CoolerStopAndClose(Driver& d, group2::GoldenSections& g, int32_t fan, int32_t heat,
                        const std::function<void()>& close) {
  (void)d.SetTECTarget(-100);
  (void)d.SetTecEnable(1);
  g.Section("cooler on, target -10.0");
  (void)d.SetFanSpeed(fan);
  (void)d.SetHeat(heat);
  g.Section("fan " + std::to_string(fan) + ", heater " + std::to_string(heat));
  int16_t tenths = 0;
  (void)d.GetTemperature(&tenths);
  g.Section("temperature");
  (void)d.StopCamera();
  g.Section("stop");
  close();
  g.Section("close");
}

}  // namespace ostrel::models::group3::testing
