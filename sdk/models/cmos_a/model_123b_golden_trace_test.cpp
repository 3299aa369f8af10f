// Golden traces of camera 123B (USB 3 and its USB 2 twin): open with the legacy
// allowance; start at each resolution (format request, legacy step, the older
// interface-chip programme, chip id, PLL and set-up tables, window, frame timing, speed,
// exposure, control words); exposure with and without a doubled line; gain; the four
// speeds; a region; a bin/skip change; the still switch; stop; close. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/c2630_golden_scenarios.h"
#include "models/cmos_a/model_123b.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cmos_a {
namespace {

struct Record123B {
  const char* file;
  size_t record;
  const char* model;
};

const Record123B kRecords123B[] = {{"cmodel123b_m123b", 251, "SIM-M123B"},
                                   {"cmodel123b_m123b_usb2", 252, "SIM-M123B-USB2"}};

class Model123BGoldenTraceTest : public ostrel::testing::DriverSimTest<CModel123B, C2630Row>,
                                 public ::testing::WithParamInterface<Record123B> {};

TEST_P(Model123BGoldenTraceTest, MatchesItsReviewedTrace) {
  const Record123B& r = GetParam();
  CModel123B& d = Open(r.record, r.model, RowCModel123B());
  const std::string text = cmos_a::testing::RunC2630GoldenScenarios(
      d, *cam,
      {.scenario_resolution = 1,
       .exposures_us = {10000, 2000000, 10000},
       .gains = {100, 200, 300},
       .speeds = 4,
       .region = {0, 0, 100, 10}},
      [this] { driver.reset(); });
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, text);
}

INSTANTIATE_TEST_SUITE_P(Records, Model123BGoldenTraceTest, ::testing::ValuesIn(kRecords123B),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::cmos_a
