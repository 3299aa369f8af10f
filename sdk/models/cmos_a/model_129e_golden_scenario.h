// The golden-trace scenario the cameras of the 1.2 MP FPGA-timed sensor (129E, 1005) share:
// open; start and stop at each readout; exposures of 0 us, 10 ms, `past_frame_us` (past the
// full frame) and 1 s; gains of 100, 200 and 1000 %; speed levels 0 to 2; black level 5; a
// region and the full window; the bin/skip switch; the trigger-mode switch there and back;
// trigger counts 1, 0 and continuous; a 100 ms guide pulse; stop.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_a::testing {

template <class D>
void RunFpgaTimedScenario129E(D& d, group2::GoldenSections& g, uint32_t past_frame_us) {
  g.Section("open");
  group2::StartStopEachResolution(d, g, 2);
  EXPECT_EQ(d.StartCamera(0), S_OK);
  g.Skip();
  for (const uint32_t time : {0u, 10000u, past_frame_us, 1000000u}) {
    EXPECT_EQ(d.SetExpoTimeInternal(time), S_OK);
    g.Section("exposure " + std::to_string(time) + " us");
  }
  for (const uint16_t gain : {uint16_t(100), uint16_t(200), uint16_t(1000)}) {
    EXPECT_EQ(d.SetExpoGainInternal(gain), S_OK);
    g.Section("gain " + std::to_string(gain) + " %");
  }
  for (const uint16_t level : {uint16_t(0), uint16_t(1), uint16_t(2)}) {
    EXPECT_EQ(d.SetSpeedInternal(level, true), S_OK);
    g.Section("speed " + std::to_string(level));
  }
  EXPECT_EQ(d.SetBlackLevel(5), S_OK);
  g.Section("black level 5");
  d.WriteRoiRegisters(d.AlignRoi({100, 101, 300, 201}));
  g.Section("region {100, 101, 300, 201}");
  d.WriteRoiRegisters({});
  g.Section("full window");
  (void)d.SetBinSkipMode(1);
  g.Section("bin/skip switch");
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  g.Section("trigger mode on");
  EXPECT_EQ(d.SoftwareTrigger(1), S_OK);
  g.Section("trigger 1");
  EXPECT_EQ(d.SoftwareTrigger(0), S_OK);
  g.Section("trigger 0");
  d.m_trigger_mode = 0;
  d.SetTriggerMode(1);
  g.Section("trigger mode off");
  EXPECT_EQ(d.SoftwareTrigger(0xFFFF), S_OK);
  g.Section("trigger continuous");
  EXPECT_EQ(d.St4PlusGuide(0, 100), S_OK);
  g.Section("guide north 100 ms");
  (void)d.StopCamera();
  g.Section("stop");
}

}  // namespace ostrel::models::cmos_a::testing
