// Golden traces of the frame-memory camera 1495 per record (USB 3 and USB 2): open;
// starts at every readout at 8 bits and deep; exposures from 0 us past the readout's
// frame to 1000 s; gains (0 %, unity, 200 %, 400 %, the top); speeds (one past the
// table); black level; the depth there and back; the fan off and on; a trigger mode,
// software triggers of 3 frames, one frame at 6 s (the long sequence), one at 1 s (its
// undoing) and video again; a region and the whole area; stop; close. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them). The twin 1497
// sends exactly what 1495 sends for the same calls: its records replay the same
// scenarios against 1495's reviewed copies.
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/uncooled_b/model_1495.h"

namespace ostrel::models::uncooled_b {
namespace {

struct GoldenRecord {
  const char* name;
  const char* file;  // the reviewed copy
  size_t record;
  const char* model;
  const Row1495* row;
};

const GoldenRecord kRecords[] = {
    {"m1495", "model1495_m1495", 444, "SIM-M1495", &kCModel1495},
    {"m1495_usb2", "model1495_m1495_usb2", 445, "SIM-M1495-USB2", &kCModel1495},
    {"m1497", "model1495_m1495", 738, "SIM-M1497", &kCModel1497},
    {"m1497_usb2", "model1495_m1495_usb2", 739, "SIM-M1497-USB2", &kCModel1497}};

class Model1495GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel1495, Row1495>,
                                 public ::testing::WithParamInterface<GoldenRecord> {
 protected:
  std::string Scenarios(const GoldenRecord& r) {
    CModel1495& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 4);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 200000, 1000000000}, {0, 100, 200, 400, 6400},
                                                 {0, 1, 2, 3});
    (void)d.SetBlackLevel(10);
    g.Section("black level 10");
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    (void)d.SetFanSpeed(0);
    g.Section("fan off");
    (void)d.SetFanSpeed(1);
    g.Section("fan on");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("trigger 3 frames");
    (void)d.SetExpoTime(6000000);
    g.Skip();
    (void)d.SoftwareTrigger(1);
    g.Section("trigger 1 frame at 6 s");
    (void)d.SetExpoTime(1000000);
    g.Skip();
    (void)d.SoftwareTrigger(1);
    g.Section("trigger 1 frame at 1 s");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    g.Section("video mode");
    d.WriteRoiRegisters(d.AlignRoi({17, 13, 1017, 513}));
    g.Section("region {17, 13, 1017, 513}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Model1495GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1495GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
