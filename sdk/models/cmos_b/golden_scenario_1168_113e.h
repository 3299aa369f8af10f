// The golden-trace scenario of the 16 MP CSonyCmos cameras (1168, 11C8, 113E), for a
// driver opened on its simulated camera: open with its identity wait; start and stop at
// each mode; exposures of 0 us, 10 ms and 2 s at level 0; gains of 50, 100, 600 and
// 2000 %; speed levels 0 to 4; a region at the full frame and the whole frame again;
// the depth change to RAW12 and back; the still switch to `still_index` and back; stop.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/sensor/cam.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_b {

template <class Driver>
void GoldenScenario1168(Driver& d, group2::GoldenSections& g, uint8_t modes, uint8_t still_index) {
  g.Section("open");
  d.m_speed = 0;
  group2::StartStopEachResolution(d, g, modes);
  EXPECT_EQ(d.StartCamera(0), S_OK);
  g.Skip();
  for (const uint32_t time : {0u, 10000u, 2000000u}) {
    EXPECT_EQ(d.SetExpoTimeInternal(time), S_OK);
    g.Section("exposure " + std::to_string(time) + " us");
  }
  for (const uint16_t gain : {uint16_t(50), uint16_t(100), uint16_t(600), uint16_t(2000)}) {
    EXPECT_EQ(d.SetExpoGainInternal(gain), S_OK);
    g.Section("gain " + std::to_string(gain) + " %");
  }
  for (uint16_t level = 0; level <= 4; ++level) {
    d.m_speed = level;
    (void)d.SetSpeed(level, true);
    g.Section("speed " + std::to_string(level) + " with its exposure");
  }
  EXPECT_EQ(d.ApplyRoi(d.AlignRoi({100, 3, 150, 100})), S_OK);
  g.Section("region {100, 3, 150, 100} at index 0");
  EXPECT_EQ(d.ApplyRoi({}), S_OK);
  g.Section("whole frame");
  d.m_pixel_format = 2;  // RAW12
  d.SetHighBitDepth(true);
  g.Section("depth: RAW12");
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  g.Section("depth: RAW8");
  EXPECT_EQ(d.SwitchStill(still_index, 1, 0), S_OK);
  g.Section("still switch to index " + std::to_string(still_index));
  EXPECT_EQ(d.SwitchStill(0, 0, 0), S_OK);
  g.Section("back to index 0");
  (void)d.StopCamera();
  g.Section("stop");
}

}  // namespace ostrel::models::cmos_b
