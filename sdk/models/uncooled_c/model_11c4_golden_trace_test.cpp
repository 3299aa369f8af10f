// Golden traces of CModel11C4 per record (USB 3 and USB 2): open; start at every resolution
// at 8 bits and deep; exposures from 0 to past the frame; gains; the speed levels; the
// depth there and back and the still switch to resolution 2 and back; a region (nothing
// written); realtime; software trigger mode with a count of 3, the cancel and video mode
// again; stop. Compared with the reviewed copies under golden/ (golden_trace.h says how to
// update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_c/model_11c4.h"

namespace ostrel::models::uncooled_c {
namespace {

struct GoldenRecord11C4 {
  const char* file;
  size_t record;
  const char* model;
};

const GoldenRecord11C4 kGoldenRecords11C4[] = {{"model11c4_m11c4", 914, "SIM-M11C4"},
                                               {"model11c4_m11c4_usb2", 915, "SIM-M11C4-USB2"}};

class Model11C4GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel11C4, Row11C4>,
                                 public ::testing::WithParamInterface<GoldenRecord11C4> {
 protected:
  std::string Scenarios(const GoldenRecord11C4& r) {
    CModel11C4& d = Open(r.record, r.model, kCModel11C4);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, kResolutions11C4);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 39245, 10000000}, {100, 400, 5000}, {0, 1, 2, 3, 4});
    cooled_a::testing::DepthAndStillSections(d, g, 2);
    d.WriteRoiRegisters(d.AlignRoi({100, 100, 500, 400}));
    g.Section("region {100, 100, 500, 400}: the whole frame, nothing written");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("3 frames");
    (void)d.SoftwareTrigger(0);
    g.Section("cancel");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    g.Section("video mode");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Model11C4GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model11C4GoldenTraceTest, ::testing::ValuesIn(kGoldenRecords11C4),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
