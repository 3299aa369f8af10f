// The golden-trace scenario of the 5.1 MP 8-bit-address sensor's CCmos cameras (1187,
// F510, C510, 3510), for a driver opened on its simulated camera: open; start and stop at
// the three resolutions; exposures of 0 us, 10 ms and 2 s; gains of 50, 100, 600 and
// 1000 %; speed levels 0 to 7; skip and bin at index 1; the model's own sections
// (`extra`); the still switch at the level-0 clock and back; stop.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/sensor/cam.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_b {

template <class Driver, class Extra>
void GoldenScenario1187C510(Driver& d, group2::GoldenSections& g, const Extra& extra) {
  g.Section("open");
  group2::StartStopEachResolution(d, g, 3);
  EXPECT_EQ(d.StartCamera(1), S_OK);
  g.Skip();
  for (const uint32_t time : {0u, 10000u, 2000000u}) {
    EXPECT_EQ(d.SetExpoTimeInternal(time), S_OK);
    g.Section("exposure " + std::to_string(time) + " us");
  }
  for (const uint16_t gain : {uint16_t(50), uint16_t(100), uint16_t(600), uint16_t(1000)}) {
    EXPECT_EQ(d.SetExpoGainInternal(gain), S_OK);
    g.Section("gain " + std::to_string(gain) + " %");
  }
  for (uint16_t level = 0; level < 8; ++level) {
    EXPECT_EQ(d.SetSpeedInternal(level, true), S_OK);
    g.Section("speed " + std::to_string(level));
  }
  for (const int32_t skip : {1, 0}) {
    d.m_skip = uint32_t(skip);
    (void)d.SetBinSkipMode(skip);
    g.Section(skip != 0 ? "skip at index 1" : "bin at index 1");
  }
  extra(d);
  EXPECT_EQ(d.SwitchStill(0, 1, 0), S_OK);
  g.Section("still switch to index 0");
  EXPECT_EQ(d.SwitchStill(1, 0, 0), S_OK);
  g.Section("back to index 1");
  (void)d.StopCamera();
  g.Section("stop");
}

}  // namespace ostrel::models::cmos_b
