// The golden-trace scenario of the drivers on camera 1359's design (the 0x541A I/O-line
// boards with the strobe slots kept): open and start at each resolution in 8-bit and
// deep samples; exposures below and at the offset, 10 ms and past the frame; gains;
// bandwidth 93 %, 100 % and the precise frame rate; a region and the full frame;
// realtime; the still switch to each reduced resolution and back; skipping and binning;
// strobe delay and duration; software trigger with 3 frames, continuous and cancel; the
// sequencer's steps; external trigger; video mode again; the thermometer; stop.
#pragma once

#include <string>

#include "models/common/cooled_golden_scenarios.h"

namespace ostrel::models::uncooled_d::testing {

// `resolutions`: the model's readouts (the still switch goes to the last, to 0, then to 1).
template <class Driver>
std::string IoLine541aScenario(Driver& d, camsim::SimCamera& cam, uint8_t resolutions = 3) {
  d.m_skip = 0;
  group2::GoldenSections g(cam);
  cooled_a::testing::OpenAndStartSections(d, g, resolutions);
  (void)d.SetPrecise(100);
  g.Section("precise 100");
  cooled_a::testing::ExposureGainSpeedSections(d, g, {1, 3, 10000, 2000000}, {100, 200, 5000}, {});
  (void)d.SetBandwidth(93, true);
  g.Section("bandwidth 93 %");
  (void)d.SetBandwidth(100, true);
  g.Section("bandwidth 100 %");
  d.WriteRoiRegisters(d.AlignRoi({10, 5, 20, 6}));
  g.Section("region {10, 5, 20, 6}");
  d.WriteRoiRegisters({});
  g.Section("full frame");
  (void)d.SetRealtime(1);
  g.Section("realtime on");
  (void)d.SetRealtime(0);
  g.Section("realtime off");
  for (const uint8_t still : {uint8_t(resolutions - 1), uint8_t(0), uint8_t(1)}) {
    (void)d.SwitchStill(still, still == 0 ? 1 : 0, 1);
    g.Section("still switch to resolution " + std::to_string(still));
  }
  d.m_skip = 1;
  (void)d.SetBinSkipMode(1);
  g.Section("skipping");
  d.m_skip = 0;
  (void)d.SetBinSkipMode(0);
  (void)d.SwitchStill(0, 0, 0);
  g.Section("binning, back to resolution 0");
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
  (void)d.SetSequencerMode(2);
  (void)d.SetSequencerExpoTime(1, 20000);
  (void)d.SetSequencerGain(1, 200);
  g.Section("sequencer on, step 1 20000 us at 200 %");
  (void)d.SetSequencerMode(0);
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
  return g.Text();
}

}  // namespace ostrel::models::uncooled_d::testing
