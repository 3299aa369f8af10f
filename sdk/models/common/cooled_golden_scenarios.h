// The golden-trace scenarios of the cooled group-A classes: open; start at each
// resolution in 8-bit and deep samples and at each conversion gain; exposures across
// the family's paths; gains; speed levels; a region and the full frame; software
// trigger mode with a count of 3 and back to video; the cooler on and off; the heater
// levels; the temperature; stop. Each section holds what the camera saw
// (golden_trace.h); a family adds its own sections through `own`.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/sensor/cam.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cooled_a::testing {

using group2::GoldenRecord;
using group2::GoldenSections;

struct CooledGoldenPlan {
  uint8_t resolutions = 1;
  std::vector<int32_t> conversion_gains = {0, 1};
  std::vector<uint32_t> exposures_us = {10000};
  std::vector<uint16_t> gains = {100, 800};
  std::vector<uint16_t> speeds = {0, 1, 2};
  RoiRect region{};
  std::vector<int32_t> heater_levels = {};  // none: no heater
};

// The depth there and back, then the still switch to `still` and back to index 0.
template <class Driver>
void DepthAndStillSections(Driver& d, GoldenSections& g, uint8_t still) {
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  g.Section("deep samples");
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  g.Section("8-bit samples");
  (void)d.SwitchStill(still, 1, 0);
  g.Section("still switch to resolution " + std::to_string(still));
  (void)d.SwitchStill(0, 0, 0);
  g.Section("back to resolution 0");
}

// The open; a start and a stop at each of `resolutions` in 8-bit and deep samples; then
// started at resolution 0 in 8 bits, untraced.
template <class Driver>
void OpenAndStartSections(Driver& d, GoldenSections& g, uint8_t resolutions) {
  g.Section("open");
  for (uint8_t index = 0; index < resolutions; ++index) {
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      d.m_pixel_format = format;
      (void)d.StartCamera(index);
      (void)d.StartSensor();
      g.Section("start, resolution " + std::to_string(index) + (format == 0 ? ", 8 bits" : ", deep"));
      (void)d.StopCamera();
      g.Section("stop");
    }
  }
  d.m_pixel_format = 0;
  (void)d.StartCamera(0);
  (void)d.StartSensor();
  g.Skip();
}

// A section per exposure, per gain and per speed level, in that order.
template <class Driver>
void ExposureGainSpeedSections(Driver& d, GoldenSections& g, const std::vector<uint32_t>& exposures_us,
                               const std::vector<uint16_t>& gains, const std::vector<uint16_t>& speeds) {
  for (const uint32_t t : exposures_us) {
    (void)d.SetExpoTimeInternal(t);
    g.Section("exposure " + std::to_string(t) + " us");
  }
  for (const uint16_t gain : gains) {
    (void)d.SetExpoGainInternal(gain);
    g.Section("gain " + std::to_string(gain) + " %");
  }
  for (const uint16_t level : speeds) {
    (void)d.SetSpeed(level, true);
    g.Section("speed " + std::to_string(level));
  }
}

// A region at the bottom right corner of a `width` x `height` frame as the driver aligns
// it, then the whole frame.
template <class Driver>
void CornerRegionSections(Driver& d, GoldenSections& g, int32_t width, int32_t height) {
  d.WriteRoiRegisters(d.AlignRoi({width - 20, height - 10, width, height}));
  g.Section("region at the bottom right");
  d.WriteRoiRegisters({});
  g.Section("full frame");
}

// The uncooled classes on the 4640 x 3506 sensor, started at index 0: the open and the
// starts at three resolutions, exposures from 0 to 1000 s, gains, the speed levels and
// one past them, a region and the full frame, the black level, the depth there and back,
// software trigger mode with a count of 3, the long single frame at 6 s (then
// `after_long`, which may add sections), the short one after it, video mode and the fan.
template <class Driver, class AfterLong>
void Uncooled4640Sections(Driver& d, GoldenSections& g, AfterLong after_long) {
  OpenAndStartSections(d, g, 3);
  ExposureGainSpeedSections(d, g, {0, 1000, 5000000, 1000000000u}, {0, 100, 400, 2000}, {0, 1, 2, 3, 4});
  d.WriteRoiRegisters(d.AlignRoi({10, 11, 100, 40}));
  g.Section("region {10, 11, 100, 40}");
  d.WriteRoiRegisters({});
  g.Section("full frame");
  (void)d.SetBlackLevel(10);
  g.Section("black level 10");
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  g.Section("deep samples");
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  g.Section("8-bit samples");
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  g.Section("software trigger mode");
  (void)d.SoftwareTrigger(3);
  g.Section("software trigger 3");
  (void)d.SetExpoTime(6000000);
  g.Section("exposure 6 s");
  (void)d.SoftwareTrigger(1);
  g.Section("long single frame");
  after_long();
  (void)d.SetExpoTime(1000000);
  (void)d.SoftwareTrigger(1);
  g.Section("short single frame after it");
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  g.Section("video mode");
  (void)d.SetFanSpeed(2);
  g.Section("fan 2");
}

// The I/O block's part, on a started camera: strobe delay and duration, software trigger
// mode with a count of 3, continuous and the cancel, a sequencer step on and off, external
// trigger with the mixed flag, video mode again, stop.
template <class Driver>
void IoLineTriggerSections(Driver& d, GoldenSections& g) {
  (void)d.SetStrobeDelayTime(100);
  g.Section("strobe delay 100 us");
  (void)d.SetStrobeDuration(1000);
  g.Section("strobe duration 1000 us");
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  g.Section("software trigger mode");
  (void)d.SoftwareTrigger(3);
  g.Section("3 frames");
  (void)d.SoftwareTrigger(0xFFFF);
  g.Section("continuous");
  (void)d.SoftwareTrigger(0);
  g.Section("cancel");
  (void)d.SetSequencerMode(1);
  (void)d.SetSequencerExpoTime(1, 20000);
  (void)d.SetSequencerGain(1, 200);
  g.Section("sequencer on, step 1 20000 us at 200 %");
  (void)d.SetSequencerMode(0);
  g.Section("sequencer off");
  d.m_trigger_mode = 2;
  d.m_mixed_trigger = 1;
  d.SetTriggerMode(1);
  g.Section("external trigger mode, mixed");
  d.m_trigger_mode = 0;
  d.m_mixed_trigger = 0;
  d.SetTriggerMode(2);
  g.Section("video mode");
  (void)d.StopCamera();
  g.Section("stop");
}

template <class Driver>
void RunCooledGoldenScenarios(Driver& d, GoldenSections& g, const CooledGoldenPlan& plan,
                              const std::function<void()>& own = {}) {
  OpenAndStartSections(d, g, plan.resolutions);
  for (const int32_t cg : plan.conversion_gains) {
    (void)d.SetConversionGain(cg);
    g.Section("conversion gain " + std::to_string(cg));
  }
  ExposureGainSpeedSections(d, g, plan.exposures_us, plan.gains, plan.speeds);
  d.WriteRoiRegisters(d.AlignRoi(plan.region));
  g.Section("region");
  d.WriteRoiRegisters({});
  g.Section("full frame");
  if (own) own();
  (void)d.StopCamera();
  g.Section("stop");
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  g.Section("software trigger mode");
  (void)d.StartCamera(0);
  (void)d.StartSensor();
  g.Section("start in trigger mode");
  (void)d.SoftwareTrigger(3);
  g.Section("trigger 3");
  (void)d.StopCamera();
  g.Section("stop");
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  g.Section("video mode");
  (void)d.SetTECTarget(-100);
  (void)d.SetTecEnable(1);
  g.Section("cooler on, target -10.0");
  int16_t tenths = 0;
  (void)d.GetTemperature(&tenths);
  g.Section("temperature while cooling");
  for (const int32_t level : plan.heater_levels) {
    (void)d.SetHeat(level);
    g.Section("heater " + std::to_string(level));
  }
  (void)d.SetTecEnable(0);
  g.Section("cooler off");
  (void)d.GetTemperature(&tenths);
  g.Section("temperature");
  (void)d.SetFanSpeed(0);
  g.Section("fan off");
}

}  // namespace ostrel::models::cooled_a::testing
