// The settings part of the CMOS cameras' golden scenarios: exposures, gains and speed levels
// one section each, as the camera receives them; and the scenario of the CCmos cameras with
// counted software triggers, from the start to the stop.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "base/sensor/cam.h"
#include "models/common/golden_scenarios.h"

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

struct CountedTriggerScript {
  std::initializer_list<uint16_t> gains;
  RoiRect region;  // asked for; the driver aligns it
  const char* region_label;
  uint16_t black_level;
  const char* conversion_gain_label;
  // The camera's own sections in video mode after the trigger (guide pulses, LED).
  std::function<void()> video_extras;
};

// Start in video mode, the settings, a region and the whole frame again, black level and
// depth in both depths, conversion gain, realtime, trigger mode with counts 1 and 3, the
// cancel, video again, the camera's extras, the still (nothing) and the stop.
template <class Driver>
void CountedTriggerScenario(Driver& d, group2::GoldenSections& g, const CountedTriggerScript& s) {
  (void)d.StartCamera(0);
  g.Section("start, video mode");
  SweepExposureGainSpeed(d, g, s.gains);
  d.WriteRoiRegisters(d.AlignRoi(s.region));
  g.Section(s.region_label);
  d.WriteRoiRegisters({0, 0, 0, 0});
  g.Section("whole frame");
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    d.m_pixel_format = format;
    (void)d.SetBlackLevel(s.black_level);
    g.Section("black level " + std::to_string(s.black_level) + ", format " + std::to_string(format));
    d.SetHighBitDepth(d.PlbIsHighDepth());
    g.Section("depth of format " + std::to_string(format));
  }
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  g.Skip();
  (void)d.SetConversionGain(0);
  g.Section(s.conversion_gain_label);
  (void)d.SetRealtime(1);
  g.Section("realtime on");
  (void)d.SetRealtime(0);
  g.Section("realtime off");
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  g.Section("software trigger mode");
  for (uint16_t count : {uint16_t(1), uint16_t(3)}) {
    (void)d.SoftwareTrigger(count);
    g.Section("trigger " + std::to_string(count));
  }
  (void)d.SoftwareTrigger(0);
  g.Section("trigger cancel");
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  g.Section("video mode");
  if (s.video_extras) s.video_extras();
  (void)d.SwitchStill(0, 1, 0);
  g.Section("still");
  (void)d.StopCamera();
  g.Section("stop");
}

}  // namespace ostrel::models::cmos_a
