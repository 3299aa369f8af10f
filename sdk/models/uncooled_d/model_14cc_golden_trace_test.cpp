// Golden traces of cameras 14CC and 14CE per record (USB 3 and USB 2): camera 1522's
// scenario (uncooled_c/model_1522_golden_scenario.h) on each camera's row and simulated
// camera; on 14CE then a start again, a strobe duration past the frame, a raw still at
// 4 x 4 and back, stop.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_c/model_1522_golden_scenario.h"
#include "models/uncooled_d/model_14cc.h"

namespace ostrel::models::uncooled_d {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};

const Record kRecords14cc[] = {{"cpid14cc_m14cc", 528, "SIM-M14CC"}, {"cpid14cc_m14cc_usb2", 529, "SIM-M14CC-USB2"}};

class Model14ccGoldenTraceTest : public ostrel::testing::DriverSimTest<uncooled_c::CModel1522, uncooled_c::Row1522>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    uncooled_c::CModel1522& d = Open(r.record, r.model, RowCPid14CC());
    group2::GoldenSections g(*cam);
    uncooled_c::testing::GoldenScenario1522(d, g);
    return g.Text();
  }
};

TEST_P(Model14ccGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model14ccGoldenTraceTest, ::testing::ValuesIn(kRecords14cc),
                         [](const auto& info) { return std::string(info.param.file); });

const Record kRecords14ce[] = {{"cpid14ce_m14ce", 532, "SIM-M14CE"}, {"cpid14ce_m14ce_usb2", 533, "SIM-M14CE-USB2"}};

class Model14ceGoldenTraceTest : public ostrel::testing::DriverSimTest<CPid14CE, uncooled_c::Row1522>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CPid14CE& d = Open(r.record, r.model, RowCPid14CE());
    group2::GoldenSections g(*cam);
    uncooled_c::testing::GoldenScenario1522(d, g);
    (void)d.StartCamera(0);
    (void)d.SetPrecise(100);
    (void)d.SetExpoTimeInternal(10000);
    g.Section("start, resolution 0, precise 100, 10000 us");
    (void)d.SetStrobeDuration(1000000);
    g.Section("strobe duration past the frame");
    (void)d.SwitchStill(2, 1, 1);
    g.Section("raw still at resolution 2");
    (void)d.SwitchStill(0, 0, 1);
    g.Section("video at resolution 0");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Model14ceGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model14ceGoldenTraceTest, ::testing::ValuesIn(kRecords14ce),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
