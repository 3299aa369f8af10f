// Golden traces of the eight-mode camera's driver, per record (USB 3 and USB 2): open;
// start and stop in every mode in 8 bits and a deep format; exposure and gain; each
// speed level and the deep-format switch; a region; the still switch on and off; a start
// in trigger mode with its count and stop; the stop and close. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "catalogue/model_catalogue.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/group2/cm2805_driver.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::group2 {
namespace {

using Record = GoldenRecord;
const Record kRecords[] = {{"cm2805_m15a4", 70, "SIM-M15A4"}, {"cm2805_m15a4_usb2", 71, "SIM-M15A4-USB2"}};

class Cm2805GoldenTraceTest : public testing::DriverSimTest<Cm2805Driver, EightModeRow>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios() {
    Cm2805Driver& d = Open(GetParam().record, GetParam().model, kRowCM2805);
    GoldenSections g(*cam);
    g.Section("open");
    for (const uint8_t format : {0, 2}) {
      d.m_pixel_format = format;
      for (uint8_t mode = 0; mode < 8; ++mode) {
        EXPECT_EQ(d.StartCamera(mode), S_OK) << "mode " << int(mode);
        g.Section("start, mode " + std::to_string(mode) + (format != 0 ? ", deep" : ", 8 bits"));
        (void)d.StopCamera();
        g.Section("stop");
      }
    }
    d.m_pixel_format = 0;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    g.Skip();
    (void)d.SetExpoTimeInternal(10000);
    g.Section("exposure 10000 us");
    (void)d.SetExpoGainInternal(200);
    g.Section("gain 200 %");
    for (const uint16_t speed : {0, 1, 2}) {
      (void)d.SetSpeedInternal(speed, true);
      g.Section("speed " + std::to_string(speed));
    }
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("format deep");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("format 8 bits");
    d.WriteRoiRegisters(d.AlignRoi({200, 120, 520, 420}));
    g.Section("region");
    (void)d.SwitchStill(1, 1, 0);
    g.Section("still, mode 1");
    (void)d.SwitchStill(0, 0, 0);
    g.Section("still off");
    (void)d.StopCamera();
    g.Section("stop");
    d.m_trigger_mode = 1;
    EXPECT_EQ(d.StartCamera(7), S_OK);
    g.Section("start in trigger mode, mode 7");
    (void)d.SoftwareTrigger(3);
    g.Section("trigger 3");
    (void)d.SoftwareTrigger(0);
    g.Section("trigger stop");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    g.Section("video mode");
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Cm2805GoldenTraceTest, MatchesItsReviewedTrace) {
  testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios());
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2805GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::group2
