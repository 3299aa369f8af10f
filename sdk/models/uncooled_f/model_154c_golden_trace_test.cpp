// Golden traces of camera 154C per record (USB 3 and USB 2), the scenario of
// GoldenScenarios6224 with the low-noise setting on and off. Compared with the reviewed copies
// under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_f/model_154c.h"
#include "models/uncooled_f/sensor_6224_test_support.h"

namespace ostrel::models::uncooled_f {
namespace {

using group2::GoldenRecord;

const GoldenRecord kRecords154C[] = {{"cpid154c_m154c", 944, "SIM-M154C"},
                                     {"cpid154c_m154c_usb2", 945, "SIM-M154C-USB2"}};

class Model154CGoldenTraceTest : public ostrel::testing::DriverSimTest<CPid154C, group2::Cm2809Row>,
                                 public ::testing::WithParamInterface<GoldenRecord> {
 protected:
  std::string Scenarios(const GoldenRecord& r) {
    CPid154C& d = Open(r.record, r.model, RowCPid154C());
    group2::GoldenSections g(*cam);
    return testing::GoldenScenarios6224(d, g, true);
  }
};

TEST_P(Model154CGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model154CGoldenTraceTest, ::testing::ValuesIn(kRecords154C),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
