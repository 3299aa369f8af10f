// Golden traces of CModel1302 per record (USB 3 and USB 2): open; start at both modes in
// 8 bits and deep; exposures from 0 to an hour; gains; the speed levels and one past
// them; a mirrored region and the full frame; the black level; the conversion gain; the
// depth there and back; realtime; software trigger mode, a count of 3, a start in
// trigger mode with its one frame, video mode; the fan; stop; close. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_b/model_1302.h"

namespace ostrel::models::uncooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.file; }

const Record kRecords[] = {{"model1302_m1302", 714, "SIM-M1302"},
                           {"model1302_m1302_usb2", 715, "SIM-M1302-USB2"}};

class Model1302GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel1302, Row1302>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CModel1302& d = Open(r.record, r.model, kCModel1302);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 10000, 1000000, 3600000000u}, {0, 100, 200, 15000},
                                                 {0, 1, 2, 3});
    d.WriteRoiRegisters(d.AlignRoi({10, 11, 100, 40}));
    g.Section("region {10, 11, 100, 40}");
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
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("software trigger 3");
    (void)d.StopCamera();
    (void)d.StartCamera(0);
    (void)d.StartSensor();
    g.Section("start in trigger mode");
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

TEST_P(Model1302GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1302GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
