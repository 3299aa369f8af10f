// Golden traces of CModel1330, CModel13C1 and CModel11E4 per record (USB 3 and USB 2):
// open; start at every mode at 8 bits and deep; exposures from 0 to past 0xFFFF lines;
// gains up to past the cap; the speed levels and one past them; a region and the full
// frame; the depth there and back; the still switch to a binned mode and back; 13C1's
// trigger; the board thermometer; stop. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_b/model_1330.h"

namespace ostrel::models::uncooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row1330* row;
};

const Record kRecords[] = {{"model1330_m1330", 219, "SIM-M1330", &kCModel1330},
                           {"model1330_m1330_usb2", 220, "SIM-M1330-USB2", &kCModel1330},
                           {"model1330_m13c1", 221, "SIM-M13C1", &kCModel13C1},
                           {"model1330_m13c1_usb2", 222, "SIM-M13C1-USB2", &kCModel13C1},
                           {"model1330_m11e4", 368, "SIM-M11E4", &kCModel11E4},
                           {"model1330_m11e4_usb2", 369, "SIM-M11E4-USB2", &kCModel11E4}};

class Model1330GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel1330, Row1330>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CModel1330& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, r.row->modes);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 100000, 10000000},
                                                 {100, 2000, 16000, 20000}, {0, 1, 2, 3});
    d.WriteRoiRegisters(d.AlignRoi({10, 10, 50, 50}));
    g.Section("region {10, 10, 50, 50}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    cooled_a::testing::DepthAndStillSections(d, g, 3);
    (void)d.SoftwareTrigger(3);
    g.Section("software trigger 3");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(1);
    g.Section("software trigger mode");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(0);
    g.Section("video mode");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Model1330GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1330GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
