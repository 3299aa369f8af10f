// Golden traces of CModel12CD per record (USB 3 and USB 2): open; start at each of the
// five readouts in 8 bits and deep; exposures from 0 to 1000 s, with the one at which
// the frame grows; gains (the floor at 0 %); the speed levels and one past them; a
// region and the full frame; the black level; the conversion gain; the depth there and
// back; realtime; software trigger mode, counts of 3, 1 and 0, the long single frame of
// 6 s and the trigger after it, a start in trigger mode with its dummy frame, video
// mode; the fan; the thermometer; stop; close. Compared with the reviewed copies under
// golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_b/model_12cd.h"

namespace ostrel::models::uncooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.file; }

const Record kRecords[] = {{"model12cd_m12cd", 746, "SIM-M12CD"}, {"model12cd_m12cd_usb2", 747, "SIM-M12CD-USB2"}};

class Model12CDGoldenTraceTest : public ostrel::testing::DriverSimTest<CModel12CD, Row12CD>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CModel12CD& d = Open(r.record, r.model, kCModel12CD);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 5);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 110764, 1000000000}, {0, 100, 200, 1000},
                                                 {0, 1, 2, 3, 4});
    d.WriteRoiRegisters(d.AlignRoi({1001, 501, 1661, 991}));
    g.Section("region {1001, 501, 1661, 991}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.SetBlackLevel(5);
    g.Section("black level 5");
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
    for (const uint16_t count : {uint16_t(3), uint16_t(1), uint16_t(0)}) {
      (void)d.SoftwareTrigger(count);
      g.Section("software trigger " + std::to_string(count));
    }
    (void)d.SetExpoTime(6000000);
    g.Skip();
    (void)d.SoftwareTrigger(1);
    g.Section("software trigger 1 at 6 s");
    (void)d.SoftwareTrigger(3);
    g.Section("software trigger 3 after the long frame");
    (void)d.StopCamera();
    (void)d.StartCamera(0);
    (void)d.StartSensor();
    g.Section("start in trigger mode");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    g.Section("video mode");
    (void)d.SetFanSpeed(1);
    g.Section("fan 1");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("thermometer");
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Model12CDGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model12CDGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
