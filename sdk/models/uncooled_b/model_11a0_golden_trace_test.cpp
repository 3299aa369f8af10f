// Golden traces of CModel11A0, CModel11A2 and CModel1112 per record (USB 3 and USB 2):
// open; start at every readout in 8 bits and deep; exposures from 0 to 1000 s; gains;
// the speed levels and one past them; a region and the full window (11A0, 11A2); the
// black level; the depth there and back; the still switch (1112); software trigger mode,
// a count of 3, video mode; the fan; the thermometer; stop; close. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_b/model_11a0.h"

namespace ostrel::models::uncooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row11a0* row;
  uint8_t resolutions;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.file; }

const Record kRecords[] = {{"model11a0_m11a0", 734, "SIM-M11A0", &kCModel11A0, 4},
                           {"model11a0_m11a0_usb2", 735, "SIM-M11A0-USB2", &kCModel11A0, 4},
                           {"model11a0_m11a2", 742, "SIM-M11A2", &kCModel11A2, 4},
                           {"model11a0_m11a2_usb2", 743, "SIM-M11A2-USB2", &kCModel11A2, 4},
                           {"model11a0_m1112", 740, "SIM-M1112", &kCModel1112, 3},
                           {"model11a0_m1112_usb2", 741, "SIM-M1112-USB2", &kCModel1112, 3}};

class Model11a0GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel11A0, Row11a0>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CModel11A0& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, r.resolutions);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 1000000, 1000000000u}, {0, 100, 400, 2000},
                                                 {0, 1, 2, 3});
    d.WriteRoiRegisters(d.AlignRoi({100, 100, 200, 200}));
    g.Section("region (100, 100, 200, 200)");
    d.WriteRoiRegisters({0, 0, 0, 0});
    g.Section("full window");
    (void)d.SetBlackLevel(10);
    g.Section("black level 10");
    cooled_a::testing::DepthAndStillSections(d, g, 2);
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
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Model11a0GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model11a0GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
