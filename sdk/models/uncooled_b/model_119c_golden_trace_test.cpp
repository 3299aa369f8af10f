// Golden traces of CModel119C, CModel1009, CModel100A and CModel1008 per record (USB 3
// and USB 2): open; start at 8 bits and deep; exposures from 0 to past the count-back
// and 1000 s; gains; the speed levels and one past them; a region and the full frame
// (nothing on 1008); the black level; the depth there and back; software trigger mode,
// a count of 3 and video mode; the fan; stop. Compared with the reviewed copies under
// golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_b/model_119c.h"

namespace ostrel::models::uncooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row119C* row;
};
void PrintTo(const Record& r, std::ostream* out) {
  *out << r.file;
}

const Record kRecords[] = {{"model119c_m119c", 706, "SIM-M119C", &kCModel119C},
                           {"model119c_m119c_usb2", 707, "SIM-M119C-USB2", &kCModel119C},
                           {"model119c_m1009", 710, "SIM-M1009", &kCModel1009},
                           {"model119c_m1009_usb2", 711, "SIM-M1009-USB2", &kCModel1009},
                           {"model119c_m100a", 1073, "SIM-M100A", &kCModel100A},
                           {"model119c_m100a_usb2", 1074, "SIM-M100A-USB2", &kCModel100A},
                           {"model119c_m1008", 1077, "SIM-M1008", &kCModel1008},
                           {"model119c_m1008_usb2", 1078, "SIM-M1008-USB2", &kCModel1008}};

class Model119CGoldenTraceTest : public ostrel::testing::DriverSimTest<CModel119C, Row119C>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CModel119C& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 1);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 10000, 100000, 1000000000},
                                                 {0, 100, 400, 5000}, {0, 1, 2, 3});
    d.WriteRoiRegisters(d.AlignRoi({10, 11, 100, 40}));
    g.Section("region {10, 11, 100, 40}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.SetBlackLevel(10);
    g.Section("black level 10");
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("software trigger 3");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    g.Section("video mode");
    (void)d.SetFanSpeed(1);
    g.Section("fan on");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Model119CGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model119CGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
