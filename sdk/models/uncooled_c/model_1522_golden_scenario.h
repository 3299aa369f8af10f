// The golden scenario of camera 1522's design, shared by every camera on it: open; start
// at each resolution in 8-bit and deep samples; exposures below and from the 14 us offset
// and past the frame; gains; bandwidth and the precise frame rate; a region and the full
// frame; realtime; RAW12PACK and back; the still switch to each binned resolution and
// back; strobe delay and duration; software trigger with a count, continuous and cancel;
// external trigger; the sequencer's steps; video mode again; the thermometer; stop.
#pragma once

#include <cstdint>
#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/uncooled_c/model_1522.h"

namespace ostrel::models::uncooled_c::testing {

// Runs the scenario on an opened camera, one section per step.
inline void GoldenScenario1522(CModel1522& d, group2::GoldenSections& g) {
  cooled_a::testing::OpenAndStartSections(d, g, 3);
  (void)d.SetBandwidth(100, false);
  (void)d.SetPrecise(280);
  g.Section("bandwidth 100 %, precise 280");
  cooled_a::testing::ExposureGainSpeedSections(d, g, {10, 14, 10000, 2000000}, {100, 200, 5000}, {});
  (void)d.SetBandwidth(50, true);
  g.Section("bandwidth 50 %");
  (void)d.SetBandwidth(100, true);
  g.Section("bandwidth 100 %");
  d.WriteRoiRegisters(d.AlignRoi({10, 10, 20, 20}));
  g.Section("region {10, 10, 20, 20}");
  d.WriteRoiRegisters({});
  g.Section("full frame");
  (void)d.SetRealtime(1);
  g.Section("realtime on");
  (void)d.SetRealtime(0);
  g.Section("realtime off");
  d.m_pixel_format = 12;
  d.SetPixelFormat(0);
  g.Section("RAW12PACK");
  d.m_pixel_format = 0;
  d.SetPixelFormat(12);
  g.Section("RAW8");
  for (const uint8_t still : {uint8_t(1), uint8_t(2), uint8_t(0)}) {
    (void)d.SwitchStill(still, still != 0, 0);
    g.Section("still switch to resolution " + std::to_string(still));
  }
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
  (void)d.SetSequencerNumber(2);
  (void)d.SetSequencerExpoTime(1, 20000);
  (void)d.SetSequencerGain(1, 200);
  g.Section("sequencer on, step 1 20000 us at 200 %");
  (void)d.SetSequencerNumber(0);
  g.Section("sequencer off");
  d.m_trigger_mode = 2;
  d.m_trigger_source = 0;
  d.SetTriggerMode(1);
  g.Section("external trigger mode");
  d.m_trigger_mode = 0;
  d.SetTriggerMode(2);
  g.Section("video mode");
  int16_t tenths = 0;
  (void)d.GetTemperature(&tenths);
  g.Section("temperature");
  (void)d.StopCamera();
  g.Section("stop");
}

}  // namespace ostrel::models::uncooled_c::testing
