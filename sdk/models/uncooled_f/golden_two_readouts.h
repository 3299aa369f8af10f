// The golden-trace scenario of the group-F cameras with a full and a binned readout whose
// trigger re-arms under the legacy stop (122F, 1231, 1284): open; start at both readouts in
// 8-bit and deep samples; exposures; gains; bandwidth and the precise frame rate; a region
// and the full frame; the rows `bottom` counts from the bottom edge; realtime; depth and
// back; the thermometer; strobe; software trigger with a count, continuous and cancel; the
// sequencer's steps; external trigger; video mode again; an unknown mode; stop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "models/common/cooled_golden_scenarios.h"
#include "models/common/golden_1519_12da.h"

namespace ostrel::models::uncooled_f::testing {

template <class Driver>
std::string TwoReadoutGoldenScenarios(Driver& d, camsim::SimCamera& cam, const std::vector<uint32_t>& exposures_us,
                                      const RoiRect& bottom) {
  group2::GoldenSections g(cam);
  cooled_a::testing::OpenAndStartSections(d, g, 2);
  uncooled_e::testing::BandwidthExposureAndRegionSections(d, g, exposures_us);
  d.WriteRoiRegisters(bottom);
  g.Section("region {" + std::to_string(bottom.left) + ", " + std::to_string(bottom.top) + ", " +
            std::to_string(bottom.right) + ", " + std::to_string(bottom.bottom) + "}");
  uncooled_e::testing::RealtimeAndDepthSections(d, g);
  int16_t tenths = 0;
  (void)d.GetTemperature(&tenths);
  g.Section("thermometer");
  cooled_a::testing::IoLineTriggerSections(d, g);
  d.m_trigger_mode = 3;
  d.SetTriggerMode(0);
  g.Section("unknown trigger mode");
  return g.Text();
}

}  // namespace ostrel::models::uncooled_f::testing
