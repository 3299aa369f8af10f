// The golden-trace sections the 3840 x 2160 and 1920 x 1080 legacy-stop cameras run alike:
// the bandwidth and precise frame rate, exposures and gains, bandwidth 50 %, a region and
// the full frame; realtime on and off, the depth there and back.
#pragma once

#include <cstdint>
#include <vector>

#include "models/common/cooled_golden_scenarios.h"

namespace ostrel::models::uncooled_e::testing {

// Bandwidth 100 % at precise 100, the exposures `exposures_us` and gains 100, 200 and
// 5000 %, bandwidth 50 %, the region {100, 0, 1000, 500} and the full frame.
template <class Driver>
void BandwidthExposureAndRegionSections(Driver& d, group2::GoldenSections& g,
                                        const std::vector<uint32_t>& exposures_us) {
  (void)d.SetBandwidth(100, false);
  (void)d.SetPrecise(100);
  g.Section("bandwidth 100 %, precise 100");
  cooled_a::testing::ExposureGainSpeedSections(d, g, exposures_us, {100, 200, 5000}, {});
  (void)d.SetBandwidth(50, true);
  g.Section("bandwidth 50 %");
  d.WriteRoiRegisters(d.AlignRoi({100, 0, 1000, 500}));
  g.Section("region {100, 0, 1000, 500}");
  d.WriteRoiRegisters({});
  g.Section("full frame");
}

// Realtime on and off; deep samples, 8 bits again.
template <class Driver>
void RealtimeAndDepthSections(Driver& d, group2::GoldenSections& g) {
  (void)d.SetRealtime(1);
  g.Section("realtime on");
  (void)d.SetRealtime(0);
  g.Section("realtime off");
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  g.Section("deep");
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  g.Section("8 bits");
}

}  // namespace ostrel::models::uncooled_e::testing
