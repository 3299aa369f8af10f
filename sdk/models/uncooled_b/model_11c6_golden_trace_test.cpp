// Golden traces of CModel11C6 and CModel121E per record (USB 3 and USB 2): open; start at
// every index in 8 bits and deep; exposures from 0 to an hour (the long form); gains; the
// speed levels and one past them; a widened region and the full frame; the black level;
// the conversion gain; the depth; software trigger mode, a software trigger of 3, video
// mode; the fan; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_b/model_11c6.h"

namespace ostrel::models::uncooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row11C6* row;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.file; }

const Record kRecords[] = {{"model11c6_m11c6", 718, "SIM-M11C6", &kCModel11C6},
                           {"model11c6_m11c6_usb2", 719, "SIM-M11C6-USB2", &kCModel11C6},
                           {"model11c6_m121e", 720, "SIM-M121E", &kCModel121E},
                           {"model11c6_m121e_usb2", 721, "SIM-M121E-USB2", &kCModel121E}};

class Model11C6GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel11C6, Row11C6>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CModel11C6& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, kModes11C6);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 10000, 1000000, 3600000000u}, {0, 100, 2000, 65535},
                                                 {0, 1, 2, 3});
    d.WriteRoiRegisters(d.AlignRoi({48, 0, 148, 100}));
    g.Section("region {48, 0, 148, 100}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.SetBlackLevel(10);
    g.Section("black level 10");
    (void)d.SetConversionGain(1);
    g.Section("conversion gain high");
    (void)d.SetConversionGain(0);
    g.Section("conversion gain low");
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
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

TEST_P(Model11C6GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model11C6GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
