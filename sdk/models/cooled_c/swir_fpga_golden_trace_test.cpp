// Golden traces of the FPGA-timed short-wave infrared camera, per record (M1592 on USB 3
// and USB 2): open; the inline start with the whole window; exposure with a frame rate;
// bandwidth; a region; the three pixel forms; real-time mode; denoise, CDS, the four
// fixed-pattern modes and a level, anti-shutter, defect correction, conversion gain, the
// mechanical shutter, re-arm; sequencer; software trigger mode with a count of 3, the
// loop and the cancel; video mode with the sequencer off twice; cooler, fan on and off;
// temperature; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cooled_c/swir_fpga.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/common/cm2909_golden_scenarios.h"

namespace ostrel::models::cooled_c {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};

const Record kRecords[] = {{"c18_m1592", 672, "SIM-M1592"}, {"c18_m1592_usb2", 673, "SIM-M1592-USB2"}};

class SwirFpgaGoldenTraceTest : public ostrel::testing::DriverSimTest<CCooledC18, group3::Cm2909Row>,
                                public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CCooledC18& d = Open(r.record, r.model, kC18);
    group2::GoldenSections g(*cam);
    g.Section("open");
    group3::testing::Cm2909OpeningScenes(d, g, {5, 3, 100, 20}, "region {5, 3, 100, 20}");
    (void)d.SetCDS(100);
    for (const int32_t mode : {-4, -3, -2, -1, 120}) (void)d.SetFpncHw(mode);
    (void)d.SetAntiShutter(1);
    (void)d.SetDefectHW(1);
    (void)d.SetConversionGain(1);
    g.Section("CDS 100, fixed pattern -4, -3, -2, -1 and 120, anti-shutter, defects, conversion gain");
    (void)d.SetMechanicalShutter(1);
    (void)d.SetMechanicalShutter(0);
    (void)d.ReloadSensor();
    g.Section("shutter closed and open, re-arm in video mode");
    group3::testing::Cm2909TriggerAndCoolingScenes(d, g, [&] {
      (void)d.ReloadSensor();
      g.Section("re-arm in trigger mode");
    });
    (void)d.GetTecVoltage();
    g.Section("cooler drive");
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(SwirFpgaGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, SwirFpgaGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::cooled_c
