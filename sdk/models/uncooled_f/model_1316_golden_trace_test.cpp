// Golden traces of camera 1316 per record (USB 3 and USB 2), the scenario of
// GoldenScenarios6224. Compared with the reviewed copies under golden/ (golden_trace.h
// says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_f/model_1316.h"
#include "models/uncooled_f/sensor_6224_test_support.h"

namespace ostrel::models::uncooled_f {
namespace {

using group2::GoldenRecord;

const GoldenRecord kRecords1316[] = {{"cpid1316_m1316", 823, "SIM-M1316"},
                                     {"cpid1316_m1316_usb2", 824, "SIM-M1316-USB2"}};

class Model1316GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid1316, group2::Cm2811Row>,
                                 public ::testing::WithParamInterface<GoldenRecord> {
 protected:
  std::string Scenarios(const GoldenRecord& r) {
    CPid1316& d = Open(r.record, r.model, RowCPid1316());
    group2::GoldenSections g(*cam);
    return testing::GoldenScenarios6224(d, g);
  }
};

TEST_P(Model1316GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1316GoldenTraceTest, ::testing::ValuesIn(kRecords1316),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
