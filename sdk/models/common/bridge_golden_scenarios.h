// The golden-trace scenario of the bridge-triple cameras with the I/O block (150F and its
// kin): open; starts at each of `resolutions` in 8 bits and deep; bandwidth and the
// precise frame rate; `exposures_us`; gains; bandwidth 50 % and back; a region and the
// full frame; realtime; the depth there and back; strobe delay and duration; software
// trigger with a count, continuous and cancel; the sequencer's steps; external trigger;
// video mode; the thermometer; stop. Each section holds what the camera saw
// (golden_trace.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "models/common/cooled_golden_scenarios.h"

namespace ostrel::models::uncooled_c::testing {

// The I/O block's part that the bridge-triple and the 0x541A I/O-line boards play alike
// on a started camera: strobe delay 100 us and a duration of `strobe_us` (the section
// `strobe_section`); software trigger with a count of 3, continuous and the cancel; a
// sequencer step in mode 2 on and off; external trigger; video mode; the thermometer; stop.
template <class Driver>
void StrobeTriggerAndStopSections(Driver& d, group2::GoldenSections& g, int32_t strobe_us,
                                  const std::string& strobe_section) {
  (void)d.SetStrobeDelayTime(100);
  g.Section("strobe delay 100 us");
  (void)d.SetStrobeDuration(strobe_us);
  g.Section(strobe_section);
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
}

template <class Driver>
void BridgeGoldenSections(Driver& d, group2::GoldenSections& g, uint8_t resolutions,
                          const std::vector<uint32_t>& exposures_us) {
  cooled_a::testing::OpenAndStartSections(d, g, resolutions);
  (void)d.SetBandwidth(100, false);
  (void)d.SetPrecise(300);
  g.Section("bandwidth 100 %, precise 300");
  cooled_a::testing::ExposureGainSpeedSections(d, g, exposures_us, {100, 200, 5000}, {});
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
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  g.Section("deep samples");
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  g.Section("8-bit samples");
  StrobeTriggerAndStopSections(d, g, 1000000, "strobe duration longer than the frame");
}

}  // namespace ostrel::models::uncooled_c::testing
