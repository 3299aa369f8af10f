// Golden traces of camera 14CC per record (USB 3 and USB 2): camera 1522's scenario
// (uncooled_c/model_1522_golden_scenario.h) on this camera's row and simulated camera.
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

}  // namespace
}  // namespace ostrel::models::uncooled_d
