// Golden traces of CM2908 per record kind (USB 3, USB 2, receiver variant): open; start
// with the receiver asked for; exposure and gain; bandwidth; pixel formats; sequencer;
// software trigger mode with its settling frames, a count of 3, the loop and the cancel;
// scheduled triggers; video mode; real time; cooler, fan and thermometer; stop and close.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update
// them).
#include <gtest/gtest.h>

#include <string>

#include "catalogue/model_pixel_format.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/group3/cm2908_driver.h"
#include "models/group3/cooled_golden_scenarios.h"

namespace ostrel::models::group3 {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};

const Record kRecords[] = {{"cm2908_m15ca", 118, "SIM-M15CA"},
                           {"cm2908_m15ca_usb2", 119, "SIM-M15CA-USB2"},
                           {"cm2908_m15ca_gps", 118, "SIM-M15CA-GPS"}};

class Cm2908GoldenTraceTest : public ostrel::testing::DriverSimTest<Cm2908Driver, Cm2908Row>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    Cm2908Driver& d = Open(r.record, r.model, kCM2908);
    group2::GoldenSections g(*cam);
    g.Section("open");
    d.PutPixelFormat(RAW8, false);
    (void)d.StartCamera(0);
    (void)d.StartSensor();
    g.Section("start");
    (void)d.SetExpoTime(10000);
    g.Section("exposure 10000 us");
    (void)d.SetExpoGain(300);
    g.Section("gain 300");
    (void)d.SetBandwidth(50, true);
    g.Section("bandwidth 50");
    for (uint8_t format : {RAW16, RAW8}) {
      d.PutPixelFormat(format, true);
      g.Section(std::string("format ") + std::to_string(format));
    }
    testing::SequencerSection(d, g);
    testing::TriggerSections<Cm2908Driver>(d, g, [](Cm2908Driver& armed, group2::GoldenSections& sections) {
      (void)armed.SetTimedTriggerNum(1);
      (void)armed.SetTimedTriggerHigh(0, 1798000000ull * 1000000000ull);
      sections.Section("scheduled trigger");
    });
    (void)d.SetRealtime(1);
    (void)d.SetRealtime(0);
    g.Section("real time on and off");
    testing::CoolerStopAndClose(d, g, 2, 3, [this] { driver.reset(); });
    return g.Text();
  }
};

TEST_P(Cm2908GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2908GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::group3
