// Golden traces of CModel1104, CModel1102 and CModel1158 per record (USB 3 and USB 2):
// open; start at the three readouts in 8 bits and deep; exposures from 0 to 1000 s;
// gains; the speed levels and one past them; the black level; the depth there and back;
// the readout-mode switch (1158); software trigger mode, a count of 3, video mode
// (1104, 1102); the fan; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_b/model_1104.h"

namespace ostrel::models::uncooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row1104* row;
};
void PrintTo(const Record& r, std::ostream* out) {
  *out << r.file;
}

const Record kRecords[] = {{"model1104_m1104", 722, "SIM-M1104", &kCModel1104},
                           {"model1104_m1104_usb2", 723, "SIM-M1104-USB2", &kCModel1104},
                           {"model1104_m1102", 728, "SIM-M1102", &kCModel1102},
                           {"model1104_m1102_usb2", 729, "SIM-M1102-USB2", &kCModel1102},
                           {"model1104_m1158", 957, "SIM-M1158", &kCModel1158},
                           {"model1104_m1158_usb2", 958, "SIM-M1158-USB2", &kCModel1158}};

class Model1104GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel1104, Row1104>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CModel1104& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 3);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 10000, 1000000, 1000000000u},
                                                 {0, 100, 200, 2000}, {0, 1, 2, 3, 4});
    (void)d.SetBlackLevel(10);
    g.Section("black level 10");
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    (void)d.SwitchStill(1, 0, 0);
    g.Section("readout 1");
    (void)d.SwitchStill(0, 0, 0);
    g.Section("readout 0");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("software trigger 3");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    g.Section("video mode");
    (void)d.SetFanSpeed(2);
    g.Section("fan 2");
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Model1104GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1104GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
