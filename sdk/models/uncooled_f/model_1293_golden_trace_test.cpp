// Golden traces of camera 1293 per record (USB 3 and USB 2), the scenario of
// GoldenScenarios6224. Compared with the reviewed copies under golden/ (golden_trace.h
// says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_f/model_1293.h"
#include "models/uncooled_f/sensor_6224_test_support.h"

namespace ostrel::models::uncooled_f {
namespace {

using group2::GoldenRecord;

const GoldenRecord kRecords1293[] = {{"cpid1293_m1293", 942, "SIM-M1293"},
                                     {"cpid1293_m1293_usb2", 943, "SIM-M1293-USB2"}};

class Model1293GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid1293, group2::Cm2811Row>,
                                 public ::testing::WithParamInterface<GoldenRecord> {
 protected:
  std::string Scenarios(const GoldenRecord& r) {
    CPid1293& d = Open(r.record, r.model, RowCPid1293());
    group2::GoldenSections g(*cam);
    return testing::GoldenScenarios6224(d, g);
  }
};

TEST_P(Model1293GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1293GoldenTraceTest, ::testing::ValuesIn(kRecords1293),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
