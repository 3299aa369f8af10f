// Golden traces of the two-mode cameras that count their frames in 0x0A00, per class and
// record (USB 3 and USB 2): 11C2 and E317 on the paged sensor, 10F6 and 100B on the
// directly addressed one. Each goes through the scenarios of frame_count_test_support.h
// (open; starts at both indexes in 8 bits and deep; exposures from 0 us to past the
// frame in both modes; gains; the speeds and one past them; black level; a corner region
// and the whole frame; the depth switch both ways; the trigger-mode switch both ways and
// a trigger of 3; stop), then close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/golden_trace.h"
#include "models/uncooled_b/frame_count_test_support.h"
#include "models/uncooled_b/model_10f6.h"
#include "models/uncooled_b/model_11c2.h"

namespace ostrel::models::uncooled_b {
namespace {

using testing::CountRecord;

template <class Driver, class Row>
class FrameCountGoldenTraceTest : public ostrel::testing::DriverSimTest<Driver, Row>,
                                  public ::testing::WithParamInterface<CountRecord<Row>> {
 protected:
  std::string Scenarios(const CountRecord<Row>& r, int32_t width, int32_t height) {
    Driver& d = this->Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*this->cam);
    testing::FrameCountGoldenScenarios(d, g, width, height);
    this->driver.reset();
    g.Section("close");
    return g.Text();
  }
};

using Model11C2GoldenTraceTest = FrameCountGoldenTraceTest<CModel11C2, Row11C2>;
using Model10F6GoldenTraceTest = FrameCountGoldenTraceTest<CDirectSensorModel, DirectSensorRow>;

TEST_P(Model11C2GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().name, Scenarios(GetParam(), 1920, 1200));
}
TEST_P(Model10F6GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().name, Scenarios(GetParam(), 3040, 2048));
}

const CountRecord<Row11C2> k11C2Records[] = {
    {"model11c2_m11c2", 708, "SIM-M11C2", &kCModel11C2, true},
    {"model11c2_m11c2_usb2", 709, "SIM-M11C2-USB2", &kCModel11C2, false},
    {"model11c2_me317", 1075, "SIM-ME317", &kCModelE317, true},
    {"model11c2_me317_usb2", 1076, "SIM-ME317-USB2", &kCModelE317, false},
};
const CountRecord<DirectSensorRow> k10F6Records[] = {
    {"model10f6_m10f6", 712, "SIM-M10F6", &kCModel10F6, true},
    {"model10f6_m10f6_usb2", 713, "SIM-M10F6-USB2", &kCModel10F6, false},
    {"model10f6_m100b", 1079, "SIM-M100B", &kCModel100B, true},
    {"model10f6_m100b_usb2", 1080, "SIM-M100B-USB2", &kCModel100B, false},
};
INSTANTIATE_TEST_SUITE_P(Records, Model11C2GoldenTraceTest, ::testing::ValuesIn(k11C2Records),
                         testing::CountRecordName<Row11C2>);
INSTANTIATE_TEST_SUITE_P(Records, Model10F6GoldenTraceTest, ::testing::ValuesIn(k10F6Records),
                         testing::CountRecordName<DirectSensorRow>);

}  // namespace
}  // namespace ostrel::models::uncooled_b
