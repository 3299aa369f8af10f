// Golden traces of cameras 1346, 137B, 1392, 1399 and 14C6 (USB 3 records and their USB 2
// twins): open; start at each resolution (format request, legacy step, interface-chip
// programme, chip id, reset, clock and set-up tables, window, line length, exposure,
// control word); exposure with and without a doubled line; gain on both sides of 200 %;
// the three speeds; a region; a bin/skip change; the still switch; stop; close. Compared
// with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/c2630_golden_scenarios.h"
#include "models/cmos_b/model_1346.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cmos_b {
namespace {

struct GoldenRecord1346 {
  const char* file;
  size_t record;
  const char* model;
  const C2630Row* row;
};

const GoldenRecord1346 kGoldenRecords1346[] = {
    {"cmodel1346_m1346", 1056, "SIM-M1346", &RowCModel1346()},
    {"cmodel137b_m137b", 1059, "SIM-M137B", &RowCModel137B()},
    {"cmodel1392_m1392", 1104, "SIM-M1392", &RowCModel1392()},
    {"cmodel1392_m1392_usb2", 1105, "SIM-M1392-USB2", &RowCModel1392()},
    {"cmodel1399_m1399", 1159, "SIM-M1399", &RowCModel1399()},
    {"cmodel1399_m1399_usb2", 1160, "SIM-M1399-USB2", &RowCModel1399()},
    {"cmodel14c6_m14c6", 1161, "SIM-M14C6", &RowCModel14C6()},
    {"cmodel14c6_m14c6_usb2", 1162, "SIM-M14C6-USB2", &RowCModel14C6()}};

class Model1346GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel1346, C2630Row>,
                                 public ::testing::WithParamInterface<GoldenRecord1346> {};

TEST_P(Model1346GoldenTraceTest, MatchesItsReviewedTrace) {
  const GoldenRecord1346& r = GetParam();
  CModel1346& d = Open(r.record, r.model, *r.row);
  const std::string text = cmos_a::testing::RunC2630GoldenScenarios(
      d, *cam,
      {.scenario_resolution = 1,
       .exposures_us = {10000, 10000000, 10000},
       .gains = {50, 100, 150, 200, 250},
       .speeds = 3,
       .region = {100, 101, 300, 201}},
      [this] { driver.reset(); });
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, text);
}

INSTANTIATE_TEST_SUITE_P(Records, Model1346GoldenTraceTest, ::testing::ValuesIn(kGoldenRecords1346),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::cmos_b
