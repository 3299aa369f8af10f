// Golden traces of CM2910 on its USB 3 and USB 2 records: open; the 32-bit register
// start-up and timer set-up; exposure; a row window; the sample depth; software trigger
// mode, a count of 3, the loop and the cancel; sequencer and real time; cooler, fan and
// heater; stop and close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "catalogue/model_pixel_format.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/group3/cm2910_driver.h"
#include "models/group3/cooled_golden_scenarios.h"

namespace ostrel::models::group3 {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};

const Record kRecords[] = {{"cm2910_m15b6", 122, "SIM-M15B6"}, {"cm2910_m15b6_usb2", 123, "SIM-M15B6-USB2"}};

class Cm2910GoldenTraceTest : public ostrel::testing::DriverSimTest<Cm2910Driver, Cm2910Row>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    Cm2910Driver& d = Open(r.record, r.model, kCM2910);
    group2::GoldenSections g(*cam);
    g.Section("open");
    (void)d.StartCamera(0);
    (void)d.StartSensor();
    g.Section("start");
    (void)d.SetExpoTime(10000);
    g.Section("exposure 10000 us");
    d.WriteRoiRegisters(d.AlignRoi({100, 200, 200, 210}));
    g.Section("row window");
    d.WriteRoiRegisters({0, 0, 0, 0});
    g.Section("whole frame");
    for (uint8_t format : {RAW10, RAW8}) {
      d.PutPixelFormat(format, true);
      g.Section(std::string("format ") + std::to_string(format));
    }
    testing::TriggerSections(d, g);
    testing::SequencerSection(d, g);
    (void)d.SetRealtime(1);
    (void)d.SetRealtime(0);
    g.Section("real time on and off");
    testing::CoolerStopAndClose(d, g, 0, 3, [this] { driver.reset(); });
    return g.Text();
  }
};

TEST_P(Cm2910GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2910GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::group3
