// Golden traces of the camera 146F per record (USB 3 and USB 2): open; starts at each
// index at 8 bits and deep; exposures from 0 us to 3600 s; gains (0 %, unity, the top);
// speeds (one past the table); black level; the depth there and back; conversion gain
// to HDR, high and low; a trigger mode, a software trigger of 3 and video again; the
// flush; LED on, off and flashing (refused); fan on and off; a region and the whole
// area; stop; close. Compared with the reviewed copies under golden/ (golden_trace.h
// says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/uncooled_b/model_146f.h"

namespace ostrel::models::uncooled_b {
namespace {

const group2::GoldenRecord kRecords[] = {{"model146f_m146f", 716, "SIM-M146F"},
                                         {"model146f_m146f_usb2", 717, "SIM-M146F-USB2"}};

class Model146FGoldenTraceTest : public ostrel::testing::DriverSimTest<CModel146F, FrameMemoryRow>,
                                 public ::testing::WithParamInterface<group2::GoldenRecord> {
 protected:
  std::string Scenarios(const group2::GoldenRecord& r) {
    CModel146F& d = Open(r.record, r.model, kCModel146F);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, uint8_t(Models().at(r.record)->info.preview));
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 45540, 3600000000u}, {0, 100, 15000},
                                                 {0, 1, 2, 3});
    (void)d.SetBlackLevel(10);
    g.Section("black level 10");
    // No still switch on this camera: its sections stay empty.
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    for (const uint8_t cg : {uint8_t(2), uint8_t(1), uint8_t(0)}) {
      (void)d.SetCG(cg);
      g.Section("conversion gain " + std::to_string(cg));
    }
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("trigger 3 frames");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    g.Section("video mode");
    (void)d.DdrFlush();
    g.Section("flush");
    (void)d.SetLedState(0, 1, 0);
    g.Section("LED on");
    (void)d.SetLedState(0, 0, 0);
    g.Section("LED off");
    (void)d.SetLedState(0, 2, 500);
    g.Section("LED flashing (refused)");
    (void)d.SetFanSpeed(1);
    g.Section("fan on");
    (void)d.SetFanSpeed(0);
    g.Section("fan off");
    d.WriteRoiRegisters(d.AlignRoi({17, 13, 1017, 513}));
    g.Section("region {17, 13, 1017, 513}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Model146FGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model146FGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
