// Golden traces of the cooled 1920 x 1200 pair per record (monochrome and colour, USB 3
// and USB 2): the sensor's scenarios on the boards with the I/O block, through the group
// frame's open, still switch and stop. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cooled_c/cooled_1920.h"
#include "models/common/group_c_golden.h"
#include "models/common/sensor_1920_golden.h"

namespace ostrel::models::cooled_c {
namespace {

using testing::GoldenRecord;

const GoldenRecord kRecords[] = {
    {"c04_m14f7", 498, "SIM-M14F7"},
    {"c04_m14f7_usb2", 499, "SIM-M14F7-USB2"},
    {"c05_m14f5", 500, "SIM-M14F5"},
    {"c05_m14f5_usb2", 501, "SIM-M14F5-USB2"},
};

class Cooled1920GoldenTraceTest : public ostrel::testing::DriverSimTest<CCooledC04, Cooled1920Row>,
                                  public ::testing::WithParamInterface<GoldenRecord> {
 protected:
  std::string Scenarios(const GoldenRecord& r) {
    CCooledC04& d = Open(r.record, r.model, r.record >= 500 ? kC05 : kC04);
    cooled_a::testing::GoldenSections g(*cam);
    testing::RunSensor1920Scenarios(d, g);
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Cooled1920GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cooled1920GoldenTraceTest, ::testing::ValuesIn(kRecords), testing::GoldenFileName);

}  // namespace
}  // namespace ostrel::models::cooled_c
