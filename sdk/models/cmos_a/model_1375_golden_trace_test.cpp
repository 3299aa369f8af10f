// Golden traces of cameras 1375 (USB 3 and its USB 2 twin) and 1396: open; start at each
// resolution (format request, legacy step, interface-chip programme, chip id, reset, PLL
// and set-up tables, window, line length, exposure, control word); exposure with and
// without a doubled line; gain on both sides of 200 %; the three speeds; a region; a
// bin/skip change; the still switch; stop; close. Compared with the reviewed copies under
// golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/c2630_golden_scenarios.h"
#include "models/cmos_a/model_1375.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cmos_a {
namespace {

struct Record1375 {
  const char* file;
  size_t record;
  const char* model;
  const C2630Row* row;
};

const Record1375 kRecords1375[] = {{"cmodel1375_m1375", 247, "SIM-M1375", &RowCModel1375()},
                                   {"cmodel1375_m1375_usb2", 248, "SIM-M1375-USB2", &RowCModel1375()},
                                   {"cmodel1396_m1396", 625, "SIM-M1396", &RowCModel1396()}};

class Model1375GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel1375, C2630Row>,
                                 public ::testing::WithParamInterface<Record1375> {};

TEST_P(Model1375GoldenTraceTest, MatchesItsReviewedTrace) {
  const Record1375& r = GetParam();
  CModel1375& d = Open(r.record, r.model, *r.row);
  const std::string text = cmos_a::testing::RunC2630GoldenScenarios(
      d, *cam,
      {.scenario_resolution = 1,
       .exposures_us = {10000, 2000000, 10000},
       .gains = {100, 199, 200, 201, 500},
       .speeds = 3,
       .region = {100, 101, 300, 201}},
      [this] { driver.reset(); });
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, text);
}

INSTANTIATE_TEST_SUITE_P(Records, Model1375GoldenTraceTest, ::testing::ValuesIn(kRecords1375),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::cmos_a
