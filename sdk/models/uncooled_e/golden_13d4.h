// The golden-trace scenario of the 2448 x 2048 sensor's cameras (13D4's class, on either
// FPGA): the I/O-block cameras' sections, then sharpening and denoise, the second
// readout's start, bandwidth and region, stop, and a start in external trigger mode.
#pragma once

#include "models/common/bridge_golden_scenarios.h"
#include "models/uncooled_e/model_13d4.h"

namespace ostrel::models::uncooled_e::testing {

inline void GoldenSections13d4(CPid13D4& d, group2::GoldenSections& g) {
  uncooled_c::testing::BridgeGoldenSections(d, g, 2, {3, 14, 10000, 2000000});
  (void)d.SetSharpen(800);
  g.Section("sharpen 800");
  (void)d.SetDenoise(50);
  g.Section("denoise 50");
  (void)d.StartCamera(1);
  g.Section("start, second readout");
  (void)d.SetBandwidth(100, false);
  g.Section("bandwidth 100 %");
  d.WriteRoiRegisters(d.AlignRoi({16, 100, 528, 400}));
  g.Section("second readout, region {16, 100, 528, 400}");
  (void)d.StopCamera();
  g.Section("stop");
  d.m_trigger_mode = 2;
  d.m_trigger_source = 1;
  (void)d.StartCamera(0);
  g.Section("start in external trigger mode, source 1");
}

}  // namespace ostrel::models::uncooled_e::testing
