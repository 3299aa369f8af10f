// The golden-trace scenes of the small short-wave infrared FPGA design, which the five
// group-3 models and one group-C model drive through the same class: the start with the
// whole window, exposure with a frame rate, bandwidth, a region, the three pixel forms,
// real-time mode and denoise; then the sequencer, the trigger forms (software mode, a
// count of 3, the loop, the cancel, back to video), cooler, fan and temperature. The
// caller opens, adds its model's own sections where the hooks stand, stops and closes.
#pragma once

#include <cstdint>
#include <string>

#include "base/sensor/cam.h"
#include "catalogue/model_pixel_format.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::group3::testing {

// From the start to denoise 50, with `region` (aligned by the driver) as the region scene.
template <class Driver>
void Cm2909OpeningScenes(Driver& d, group2::GoldenSections& g, const RoiRect& region,
                         const std::string& region_name) {
  (void)d.StartCamera(0);
  (void)d.StartSensor();
  g.Section("start");
  (void)d.SetPrecise(300);
  (void)d.SetExpoTime(10000);
  g.Section("frame rate 30.0, exposure 10000 us");
  (void)d.SetBandwidth(50, true);
  g.Section("bandwidth 50");
  d.WriteRoiRegisters(d.AlignRoi(region));
  g.Section(region_name);
  d.PutPixelFormat(RAW8, true);
  g.Section("RAW8");
  d.PutPixelFormat(RAW12PACK, true);
  g.Section("RAW12PACK");
  d.PutPixelFormat(RAW14, true);
  g.Section("RAW14");
  (void)d.SetRealtime(1);
  d.WriteRoiRegisters({0, 0, 0, 0});
  (void)d.SetRealtime(0);
  g.Section("real-time on, whole window, real-time off");
  (void)d.SetDenoise(50);
  g.Section("denoise 50");
}

// From the sequencer to the temperature; `after_count` adds the model's sections after
// the count of 3 in software trigger mode.
template <class Driver, class AfterCount>
void Cm2909TriggerAndCoolingScenes(Driver& d, group2::GoldenSections& g, AfterCount after_count) {
  (void)d.SetSequencerMode(1);
  (void)d.SetSequencerExpoTime(2, 70000);
  (void)d.SetSequencerGain(2, 150);
  (void)d.SetSequencerMode(0);
  g.Section("sequencer");
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  g.Section("software trigger mode");
  (void)d.SoftwareTrigger(3);
  g.Section("trigger 3");
  after_count();
  (void)d.SoftwareTrigger(0xFFFF);
  g.Section("loop trigger");
  (void)d.SoftwareTrigger(0);
  g.Section("cancel");
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  g.Section("video mode");
  (void)d.SetTECTarget(-100);
  (void)d.SetTecEnable(1);
  g.Section("cooler on, target -10.0");
  (void)d.SetFanSpeed(1);
  g.Section("fan 1");
  (void)d.SetFanSpeed(0);
  g.Section("fan off");
  int16_t tenths = 0;
  (void)d.GetTemperature(&tenths);
  g.Section("temperature");
}

}  // namespace ostrel::models::group3::testing
