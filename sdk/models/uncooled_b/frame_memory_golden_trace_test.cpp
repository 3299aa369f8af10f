// Golden traces of the frame-memory family's members (14AE, 14BC, 1487, 14C8 and 14C2) per
// record (USB 3 and USB 2): open; starts at each index at 8 bits and deep; exposures from
// 0 us to 1000 s; gains (0 %, unity, the top); speeds (one past the table); black level; the
// depth there and back; conversion gain to HDR, high and low; a trigger mode, a software
// trigger of 3 and video again; realtime on and off; a region and the whole area; stop;
// close. Compared with the reviewed copies under golden/ (golden_trace.h says how to
// update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/uncooled_b/model_1487.h"
#include "models/uncooled_b/model_14ae.h"
#include "models/uncooled_b/model_14c2.h"
#include "models/uncooled_b/model_14c8.h"

namespace ostrel::models::uncooled_b {
namespace {

struct Record {
  group2::GoldenRecord golden;
  const FrameMemoryRow* row;
};
const Record kRecords[] = {{{"model14ae_m14ae", 454, "SIM-M14AE"}, &kCModel14AE},
                           {{"model14ae_m14ae_usb2", 455, "SIM-M14AE-USB2"}, &kCModel14AE},
                           {{"model14ae_m14bc", 456, "SIM-M14BC"}, &kCModel14BC},
                           {{"model14ae_m14bc_usb2", 457, "SIM-M14BC-USB2"}, &kCModel14BC},
                           {{"model1487_m1487", 452, "SIM-M1487"}, &kCModel1487},
                           {{"model1487_m1487_usb2", 453, "SIM-M1487-USB2"}, &kCModel1487},
                           // 14C8
                           {{"model14c8_m14c8", 458, "SIM-M14C8"}, &kCModel14C8},
                           {{"model14c8_m14c8_usb2", 459, "SIM-M14C8-USB2"}, &kCModel14C8},
                           // 14C2
                           {{"model14c2_m14c2", 450, "SIM-M14C2"}, &kCModel14C2},
                           {{"model14c2_m14c2_usb2", 451, "SIM-M14C2-USB2"}, &kCModel14C2}};

class FrameMemoryGoldenTraceTest : public ostrel::testing::DriverSimTest<CFrameMemory, FrameMemoryRow>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CFrameMemory& d = Open(r.golden.record, r.golden.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, uint8_t(Models().at(r.golden.record)->info.preview));
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 43410, 1000000000}, {0, 100, 15000},
                                                 {0, 1, 2, 3});
    (void)d.SetBlackLevel(10);
    g.Section("black level 10");
    // No still switch in this family: its sections stay empty.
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
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    (void)d.SetRealtime(0);
    g.Section("realtime off");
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

TEST_P(FrameMemoryGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().golden.file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, FrameMemoryGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.golden.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
