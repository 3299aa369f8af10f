// Golden traces of the small short-wave infrared five, one per model (and one USB 2
// record): open; start with the whole window; exposure with a frame rate; bandwidth;
// a region; the three pixel formats; real-time mode; denoise, CDS, fixed-pattern
// correction, anti-shutter, defect correction, conversion gain; sequencer; software
// trigger mode with a count of 3, the loop and the cancel; back to video; cooler, fan
// levels and fan off; temperature; stop; close. Compared with the reviewed copies
// under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/group3/cm2909_driver.h"
#include "models/common/cm2909_golden_scenarios.h"

namespace ostrel::models::group3 {
namespace {

struct Record {
  const char* file;
  const Cm2909Row* row;
  size_t record;
  const char* model;
};

const Record kRecords[] = {{"cm2909_m15c8", &kCM2909, 120, "SIM-M15C8"},
                           {"cm2909_m15c8_usb2", &kCM2909, 121, "SIM-M15C8-USB2"},
                           {"cm2911_m15aa", &kCM2911, 124, "SIM-M15AA"},
                           {"cm2912_m15a6", &kCM2912, 126, "SIM-M15A6"},
                           {"cm2915_m155a", &kCM2915, 132, "SIM-M155A"},
                           {"cm2916_m15cc", &kCM2916, 134, "SIM-M15CC"}};

class Cm2909GoldenTraceTest : public ostrel::testing::DriverSimTest<Cm2909Driver, Cm2909Row>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    Cm2909Driver& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    g.Section("open");
    testing::Cm2909OpeningScenes(d, g, {100, 100, 110, 110}, "region 10 x 10 at (100, 100)");
    (void)d.SetCDS(100);
    (void)d.SetFpncHw(-1);
    (void)d.SetFpncHw(120);
    (void)d.SetAntiShutter(1);
    (void)d.SetDefectHW(1);
    (void)d.SetConversionGain(1);
    g.Section("CDS 100, fixed pattern capture and 120, anti-shutter, defects, conversion gain");
    testing::Cm2909TriggerAndCoolingScenes(d, g, [] {});
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Cm2909GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2909GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::group3
