// The golden-trace sections the 0x178B cameras (1386, 1408) run alike: after the starts
// the bandwidth, the precise frame rate, exposures from 0 us to past the frame and gains;
// a region and the full frame, the depth there and back; after their own, realtime on and
// off; software trigger mode with 3 frames, continuous and a cancelled
// count; external trigger with a count; video mode again; the strobe; a start in
// software trigger mode; stop.
#pragma once

#include <string>

#include "models/common/cooled_golden_scenarios.h"

namespace ostrel::models::uncooled_e::testing {

template <class Driver>
void BandwidthExposureAndGainSections(Driver& d, group2::GoldenSections& g) {
  (void)d.SetBandwidth(100, false);
  g.Section("bandwidth 100 %");
  (void)d.SetPrecise(300);
  g.Section("precise 300");
  (void)d.SetBandwidth(50, true);
  g.Section("bandwidth 50 %, re-applied");
  (void)d.SetBandwidth(100, true);
  g.Section("bandwidth 100 %, re-applied");
  cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 100000, 2000000}, {50, 100, 200, 1600}, {});
}

// The region `roi` aligned, the full frame; deep samples, 8-bit samples again.
template <class Driver>
void RegionAndDepthSections(Driver& d, group2::GoldenSections& g, const RoiRect& roi) {
  d.WriteRoiRegisters(d.AlignRoi(roi));
  g.Section("region {" + std::to_string(roi.left) + ", " + std::to_string(roi.top) + ", " + std::to_string(roi.right) +
            ", " + std::to_string(roi.bottom) + "}");
  d.WriteRoiRegisters({});
  g.Section("full frame");
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  g.Section("deep samples");
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  g.Section("8-bit samples");
}

template <class Driver>
void RealtimeTriggerStrobeAndStopSections(Driver& d, group2::GoldenSections& g) {
  d.m_realtime = 1;
  (void)d.SetRealtime(1);
  g.Section("realtime on");
  d.m_realtime = 0;
  (void)d.SetRealtime(0);
  g.Section("realtime off");
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  g.Section("software trigger mode");
  (void)d.SoftwareTrigger(3);
  g.Section("3 frames");
  (void)d.SoftwareTrigger(0xFFFF);
  g.Section("continuous");
  (void)d.SoftwareTrigger(0);
  g.Section("cancel");
  d.m_trigger_mode = 2;
  d.m_trigger_source = 0;
  d.SetTriggerMode(1);
  g.Section("external trigger mode");
  (void)d.SoftwareTrigger(5);
  g.Section("5 frames from the line");
  d.m_trigger_mode = 0;
  d.SetTriggerMode(2);
  g.Section("video mode");
  (void)d.SetStrobeDelayTime(100);
  (void)d.SetStrobeDuration(40);
  g.Section("strobe delay 100 us, duration 40 us");
  d.m_trigger_mode = 1;
  (void)d.StartCamera(0);
  g.Section("start in software trigger mode");
  (void)d.StopCamera();
  g.Section("stop");
}

}  // namespace ostrel::models::uncooled_e::testing
