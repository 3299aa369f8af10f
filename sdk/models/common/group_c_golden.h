// Golden traces of the group-C classes: the cooled scenarios (open, start at each
// readout in 8 bits and deep, conversion gains, exposures, gains, region, cooling, stop)
// with the group's own: bandwidths at 10 frames a second, depth, real time, the still
// switch where the class has one, the sequencer, the trigger engine (software mode, a
// count of 3, the stop, the continuous run, external mixed, video again), close. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "models/common/cooled_golden_scenarios.h"
#include "models/common/board_golden_sections.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_c::testing {

struct GoldenRecord {
  const char* file;
  size_t record;
  const char* model;
};

template <class Driver, class Row>
class GroupCGoldenTest : public ostrel::testing::DriverSimTest<Driver, Row>,
                         public ::testing::WithParamInterface<GoldenRecord> {
 protected:
  // `plan` as the cooled scenarios take it; `still`: the class switches to resolution 1;
  // `by_speed`: the class's line length follows the plan's speed levels, not a bandwidth;
  // `heater`: the class has a heater; `before` and `after` add the class's own sections
  // ahead of and behind the group's.
  using Sections = std::function<void(Driver&, cooled_a::testing::GoldenSections&)>;
  std::string Scenarios(const Row& row, cooled_a::testing::CooledGoldenPlan plan, bool still, bool by_speed = false,
                        bool heater = true, const Sections& before = {}, const Sections& after = {}) {
    const GoldenRecord& r = GetParam();
    Driver& d = this->Open(r.record, r.model, row);
    cooled_a::testing::GoldenSections g(*this->cam);
    if (!by_speed) plan.speeds = {};
    plan.heater_levels = heater ? std::vector<int32_t>{1, 2, 3, 4, 0} : std::vector<int32_t>{};
    const auto own = [&] {
      if (before) before(d, g);
      if (!by_speed) cooled_b::testing::BandwidthSections(d, g, {100, 50, 1});
      cooled_b::testing::DepthAndRealtimeSections(d, g);
      if (still) cooled_b::testing::StillSections(d, g, 1);
      (void)d.SetSequencerExpoTime(2, 20000);
      (void)d.SetSequencerGain(2, 400);
      (void)d.SetSequencerMode(1);
      g.Section("sequencer step 2 and on");
      (void)d.SetSequencerMode(0);
      g.Section("sequencer off");
      d.m_trigger_mode = 1;
      d.SetTriggerMode(0);
      g.Section("software trigger mode");
      (void)d.SoftwareTrigger(3);
      g.Section("trigger of 3");
      (void)d.SoftwareTrigger(0);
      g.Section("trigger stop");
      cooled_b::testing::TriggerModeSections(d, g);
      if (after) after(d, g);
    };
    cooled_a::testing::RunCooledGoldenScenarios(d, g, plan, own);
    this->driver.reset();
    g.Section("close");
    return g.Text();
  }
};

inline std::string GoldenFileName(const ::testing::TestParamInfo<GoldenRecord>& info) { return info.param.file; }

}  // namespace ostrel::models::cooled_c::testing
