// The golden-trace scenarios the drivers of most groups share: open, start at each resolution
// in 8-bit and deep samples, exposure and gain, bandwidth 1, 50 and 100 %, a region and a
// region list, pixel-format changes, the still switch where the driver has one, start
// in software trigger mode with a count of 3, stop. Each section holds what the camera
// saw (golden_trace.h); the caller adds the driver's own sections.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

#include "base/sensor/cam.h"
#include "camsim/sim_camera.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::group2 {

class GoldenSections {
 public:
  explicit GoldenSections(camsim::SimCamera& cam) : cam_(cam) {}
  void Section(const std::string& name) {
    out_ << "# " << name << '\n' << ostrel::testing::RenderGolden(cam_.trace().Since(mark_));
    Skip();
  }
  void Skip() { mark_ = cam_.trace().Mark(); }
  std::string Text() const { return out_.str(); }

 private:
  camsim::SimCamera& cam_;
  std::ostringstream out_;
  size_t mark_ = 0;
};

// Starts (expecting success) and stops at each resolution below `count`, a section each;
// `suffix` follows the start sections' names.
template <class Driver>
void StartStopEachResolution(Driver& d, GoldenSections& g, uint8_t count, const std::string& suffix = "") {
  for (uint8_t res = 0; res < count; ++res) {
    EXPECT_EQ(d.StartCamera(res), S_OK);
    g.Section("start, resolution " + std::to_string(res) + suffix);
    (void)d.StopCamera();
    g.Section("stop");
  }
}

// A record a golden-trace test runs: the reviewed copy's file, the catalogue record and
// its simulated camera.
struct GoldenRecord {
  const char* file;
  size_t record;
  const char* model;
};

// Names the parameterised cases after their reviewed copies.
template <class Record>
std::string GoldenFileName(const ::testing::TestParamInfo<Record>& info) {
  return info.param.file;
}

// After the scenarios: a stop, start in software trigger mode at `resolution`, a count of
// 3 and a stop. `start` and `trigger` name their sections.
template <class Driver>
void RunTriggerTail(Driver& d, GoldenSections& g, uint8_t resolution, const std::string& start,
                    const std::string& trigger = "software trigger 3") {
  (void)d.StopCamera();
  g.Section("stop");
  d.m_trigger_mode = 1;
  EXPECT_EQ(d.StartCamera(resolution), S_OK);
  (void)d.StartSensor();
  g.Section(start);
  (void)d.SoftwareTrigger(3);
  g.Section(trigger);
}

// The scenarios of drivers that take the frame rate from a precise value: start and stop
// at each resolution (8-bit, then 12-bit samples), exposure at `precise`, gain, both
// sample depths, bandwidth 1, 50 and 100 %, a region and the full frame, the driver's
// own sections (`own`), then the trigger tail at resolution 1; stop.
struct PreciseTimingPlan {
  uint8_t resolutions = 2;
  uint32_t precise = 0;
  uint16_t gain = 100;
  RoiRect region{};
};

template <class Driver>
void RunPreciseTimingScenarios(Driver& d, GoldenSections& g, const PreciseTimingPlan& plan,
                               const std::function<void()>& own) {
  g.Section("open");
  for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
    d.m_pixel_format = format;
    for (uint8_t index = 0; index < plan.resolutions; ++index) {
      const std::string what = "resolution " + std::to_string(index) + (format == 0 ? ", 8 bits" : ", 12 bits");
      EXPECT_EQ(d.StartCamera(index), S_OK) << what;
      (void)d.StartSensor();
      g.Section("start, " + what);
      (void)d.StopCamera();
      g.Section("stop");
    }
  }
  d.m_pixel_format = 0;
  EXPECT_EQ(d.StartCamera(0), S_OK);
  (void)d.StartSensor();
  g.Skip();
  d.m_precise = plan.precise;
  (void)d.SetExpoTimeInternal(10000);
  g.Section("exposure 10000 us at precise " + std::to_string(plan.precise));
  (void)d.SetExpoGainInternal(plan.gain);
  g.Section("gain " + std::to_string(plan.gain) + " %");
  d.SetHighBitDepth(true);
  g.Section("deep samples");
  d.SetHighBitDepth(false);
  g.Section("8-bit samples");
  for (const uint8_t percent : {1, 50, 100}) {
    d.m_bandwidth = percent;
    (void)d.SetBandwidth(percent, true);
    g.Section("bandwidth " + std::to_string(percent) + " %");
  }
  d.WriteRoiRegisters(d.AlignRoi(plan.region));
  g.Section("region");
  d.WriteRoiRegisters({0, 0, 0, 0});
  g.Section("full frame");
  if (own) own();
  RunTriggerTail(d, g, 1, "start in trigger mode, resolution 1");
  (void)d.StopCamera();
  g.Section("stop");
}

struct GoldenPlan {
  uint8_t resolutions = 1;
  uint32_t long_exposure_us = 0;  // a further exposure section; 0: none
  HRESULT region_list = S_OK;     // what the two-region list answers
  bool still = false;             // the driver has a still switch (to the last resolution and back)
};

template <class Driver>
void RunGoldenScenarios(Driver& d, GoldenSections& g, const GoldenPlan& plan) {
  g.Section("open");
  for (uint8_t index = 0; index < plan.resolutions; ++index) {
    for (const uint8_t format : {0, 2}) {  // 8-bit, then 12-bit samples
      d.m_pixel_format = format;
      EXPECT_EQ(d.StartCamera(index), S_OK);
      EXPECT_EQ(d.StartSensor(), S_OK);
      g.Section("start, resolution " + std::to_string(index) + ", format " + std::to_string(format));
      (void)d.StopCamera();
      g.Section("stop");
    }
  }
  d.m_pixel_format = 0;
  EXPECT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(d.StartSensor(), S_OK);
  g.Skip();
  EXPECT_EQ(d.SetExpoTimeInternal(10000), S_OK);
  g.Section("exposure 10000 us");
  if (plan.long_exposure_us != 0) {
    EXPECT_EQ(d.SetExpoTimeInternal(plan.long_exposure_us), S_OK);
    g.Section("exposure " + std::to_string(plan.long_exposure_us) + " us");
  }
  EXPECT_EQ(d.SetExpoGainInternal(800), S_OK);
  g.Section("gain 800 %");
  for (const uint8_t percent : {1, 50, 100}) {
    (void)d.SetBandwidth(percent, true);
    g.Section("bandwidth " + std::to_string(percent) + " %");
  }
  d.WriteRoiRegisters(d.AlignRoi({100, 100, 200, 200}));
  g.Section("region {100, 100, 200, 200}");
  RoiRect bounding{};
  const RoiRect list[2] = {{0, 0, 320, 400}, {400, 500, 720, 900}};
  EXPECT_EQ(d.CheckRoiList(&bounding, list, 2), plan.region_list);
  g.Section(plan.region_list == S_OK ? "two regions" : "two regions (not offered)");
  d.WriteRoiRegisters({});
  g.Section("full window");
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  g.Section("pixel format 12-bit");
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  g.Section("pixel format 8-bit");
  if (plan.still) {
    (void)d.SwitchStill(uint8_t(plan.resolutions - 1), 1, 0);
    g.Section("still switch on, resolution " + std::to_string(plan.resolutions - 1));
    (void)d.SwitchStill(0, 0, 0);
    g.Section("still switch off");
  }
  (void)d.StopCamera();
  g.Section("stop");
  d.m_trigger_mode = 1;
  EXPECT_EQ(d.StartCamera(0), S_OK);
  EXPECT_EQ(d.StartSensor(), S_OK);
  g.Section("start in software trigger mode");
  EXPECT_EQ(d.SoftwareTrigger(3), S_OK);
  g.Section("trigger 3");
  (void)d.StopCamera();
  g.Section("stop");
}

}  // namespace ostrel::models::group2
