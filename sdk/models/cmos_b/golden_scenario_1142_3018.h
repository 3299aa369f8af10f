// The golden-trace scenario of the 18 MP sensor's cameras (1142, 3018), for a driver
// opened on its simulated camera: start and stop at the three resolutions; at index 0
// exposures of 0 us, 10 ms, 2 s and 4 s (the line length doubled where the lines pass
// 16 bits) and 10 ms again; gains of 50, 100, 300 and 500 %; speed levels 0 to 4, each
// with its exposure through the pipeline; the model's own sections (`extra`) at level 1;
// skip and bin at index 1; the still switch to index 0 and back; stop.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/sensor/cam.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_b {

template <class Driver, class Extra>
void GoldenScenario1142And3018(Driver& d, group2::GoldenSections& g, const Extra& extra) {
  g.Section("open");
  d.m_speed = 0;
  group2::StartStopEachResolution(d, g, 3);
  EXPECT_EQ(d.StartCamera(0), S_OK);
  g.Skip();
  for (const uint32_t time : {0u, 10000u, 2000000u, 4000000u, 10000u}) {
    EXPECT_EQ(d.SetExpoTimeInternal(time), S_OK);
    g.Section("exposure " + std::to_string(time) + " us");
  }
  for (const uint16_t gain : {uint16_t(50), uint16_t(100), uint16_t(300), uint16_t(500)}) {
    EXPECT_EQ(d.SetExpoGainInternal(gain), S_OK);
    g.Section("gain " + std::to_string(gain) + " %");
  }
  for (uint16_t level = 0; level <= 4; ++level) {
    d.m_speed = level;
    (void)d.SetSpeed(level, true);
    g.Section("speed " + std::to_string(level) + " with its exposure");
  }
  d.m_speed = 1;
  extra(d);
  EXPECT_EQ(d.StartCamera(1), S_OK);
  g.Skip();
  for (const int32_t skip : {1, 0}) {
    d.m_skip = uint32_t(skip);
    (void)d.SetBinSkipMode(skip);
    g.Section(skip != 0 ? "skip at index 1" : "bin at index 1");
  }
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  g.Section("still switch to index 0");
  EXPECT_EQ(d.SwitchStill(1, 0, 0), S_OK);
  g.Section("back to index 1");
  (void)d.StopCamera();
  g.Section("stop");
}

}  // namespace ostrel::models::cmos_b
