// The golden-trace scenario of the cameras whose sensor owns the timing and that have no
// region, bin or trigger of their own (11FC, 1207, F132, 6122, C310, 3310, C312, 3314,
// F312): open; optionally an exposure before any speed; start and stop at each
// resolution at level 0; the plan's exposures and gains; speed levels 0 to the plan's
// last, each with its exposure; a region (none of its own: the pipeline cuts it); the
// still switch and back to video, or the frame's empty one; stop. Each record's trace is
// compared with its reviewed copy under golden/ (golden_trace.h says how to update it).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::cmos_b {

// One record: its reviewed copy, catalogue record, simulated camera and driver row.
template <class Row>
struct GoldenSensorRecord {
  const char* file;
  size_t record;
  const char* model;
  const Row* row;
  uint8_t resolutions = 2;
  uint16_t last_level = 3;  // the speed sections run 0 to this (one past the record's own)
  int still_level = -1;     // the level the still switch starts from; -1: the last one set
};

struct GoldenSensorPlan {
  bool exposure_before_speed = false;  // an exposure of 10 ms right after the open
  std::vector<uint32_t> exposures;     // us, after the start at resolution 0
  std::vector<uint16_t> gains;         // percent
  bool still = false;                  // the driver switches for stills (to index `still_index`)
  uint8_t still_index = 0;
};

template <class Driver, class Row>
class GoldenSensorTest : public ostrel::testing::DriverSimTest<Driver, Row>,
                         public ::testing::WithParamInterface<GoldenSensorRecord<Row>> {
 protected:
  void RunScenario(const GoldenSensorPlan& plan) {
    const GoldenSensorRecord<Row>& r = this->GetParam();
    Driver& d = this->Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*this->cam);
    g.Section("open");
    if (plan.exposure_before_speed) {
      EXPECT_EQ(d.SetExpoTimeInternal(10000), S_OK);
      g.Section("exposure 10000 us before any speed");
    }
    d.m_speed = 0;
    group2::StartStopEachResolution(d, g, r.resolutions);
    EXPECT_EQ(d.StartCamera(0), S_OK);
    g.Skip();
    for (const uint32_t time : plan.exposures) {
      EXPECT_EQ(d.SetExpoTimeInternal(time), S_OK);
      g.Section("exposure " + std::to_string(time) + " us");
    }
    for (const uint16_t gain : plan.gains) {
      EXPECT_EQ(d.SetExpoGainInternal(gain), S_OK);
      g.Section("gain " + std::to_string(gain) + " %");
    }
    for (uint16_t level = 0; level <= r.last_level; ++level) {
      d.m_speed = level;
      (void)d.SetSpeed(level, true);
      g.Section("speed " + std::to_string(level) + " with its exposure");
    }
    d.WriteRoiRegisters(d.AlignRoi({100, 100, 420, 340}));
    g.Section("region {100, 100, 420, 340} (none of its own)");
    if (!plan.still) {
      (void)d.SwitchStill(0, 1, 0);
      g.Section("still switch (none of its own)");
    } else {
      std::string at;
      if (r.still_level >= 0) {
        d.m_speed = uint16_t(r.still_level);
        (void)d.SetSpeed(d.m_speed, true);
        g.Skip();
        at = " at speed " + std::to_string(r.still_level);
      }
      EXPECT_EQ(d.SwitchStill(plan.still_index, 1, 0), S_OK);
      g.Section("still switch to index " + std::to_string(plan.still_index) + at);
      EXPECT_EQ(d.SwitchStill(0, 0, 0), S_OK);
      g.Section("back to video at index 0");
    }
    (void)d.StopCamera();
    g.Section("stop");
    EXPECT_EQ(this->cam->UnknownRequests(), 0u);
    ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, g.Text());
  }
};

}  // namespace ostrel::models::cmos_b
