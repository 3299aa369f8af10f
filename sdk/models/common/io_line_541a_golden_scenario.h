// The golden-trace scenario of the drivers on camera 1359's design (the 0x541A I/O-line
// boards with the strobe slots kept): open and start at each resolution in 8-bit and
// deep samples; exposures below and at the offset, 10 ms and past the frame; gains;
// bandwidth 93 %, 100 % and the precise frame rate; a region and the full frame;
// realtime; the still switch to each reduced resolution and back; skipping and binning;
// strobe delay and duration; software trigger with 3 frames, continuous and cancel; the
// sequencer's steps; external trigger; video mode again; the thermometer; stop.
#pragma once

#include <string>

#include "models/common/bridge_golden_scenarios.h"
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
  uncooled_c::testing::StrobeTriggerAndStopSections(d, g, 1000, "strobe duration 1000 us");
  return g.Text();
}

}  // namespace ostrel::models::uncooled_d::testing
