// Golden traces of the two-mode cameras 11C2 and E317 per record (USB 3 and USB 2):
// open; starts at both indexes in 8 bits and deep; exposures from 0 us to past the
// frame in both modes; gains; the three speeds and one past them; black level; a corner
// region and the whole frame; the depth switch both ways; the trigger-mode switch both
// ways and a trigger of 3; stop and close. Compared with the reviewed copies under
// golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cooled_a/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/group2/golden_scenarios.h"
#include "models/uncooled_b/model_11c2.h"

namespace ostrel::models::uncooled_b {
namespace {

struct GoldenRecord11C2 {
  const char* file;
  size_t record;
  const char* model;
  const Row11C2* row;
};

const GoldenRecord11C2 kRecords[] = {
    {"model11c2_m11c2", 708, "SIM-M11C2", &kCModel11C2},
    {"model11c2_m11c2_usb2", 709, "SIM-M11C2-USB2", &kCModel11C2},
    {"model11c2_me317", 1075, "SIM-ME317", &kCModelE317},
    {"model11c2_me317_usb2", 1076, "SIM-ME317-USB2", &kCModelE317},
};

class Model11C2GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel11C2, Row11C2>,
                                 public ::testing::WithParamInterface<GoldenRecord11C2> {
 protected:
  std::string Scenarios(const GoldenRecord11C2& r) {
    CModel11C2& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    // The 2 x 2 mode counts back from its own frame.
    (void)d.StartCamera(1);
    g.Skip();
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 10000, 100000, 2000000}, {}, {});
    (void)d.StartCamera(0);
    g.Skip();
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 10000, 100000, 2000000}, {100, 200, 5000}, {0, 1, 2, 3});
    (void)d.SetBlackLevel(10);
    g.Section("black level 10");
    cooled_a::testing::CornerRegionSections(d, g, 1920, 1200);
    cooled_a::testing::DepthAndStillSections(d, g, 0);
    d.m_trigger_mode.store(1);
    d.SetTriggerMode(0);
    g.Section("to software trigger");
    (void)d.SoftwareTrigger(3);
    g.Section("trigger 3");
    d.m_trigger_mode.store(0);
    d.SetTriggerMode(1);
    g.Section("back to video");
    d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Model11C2GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model11C2GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         group2::GoldenFileName<GoldenRecord11C2>);

}  // namespace
}  // namespace ostrel::models::uncooled_b
