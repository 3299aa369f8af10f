// Golden traces of the first-generation short-wave infrared camera per record and board
// (USB 3 and USB 2, the new board from version 0x0300 and the old one below): open, start
// at both resolutions and depths, exposures from 8 us to one longer than the frame,
// gains, the three speed levels, a region and the full frame, software trigger mode with
// a count, the stop and the start in trigger mode, video mode, cooler, thermometer, fan;
// then the depth there and back, real time (the base's switch), denoise off, sharpening,
// the anti-shutter switch and the continuous run.
#include <gtest/gtest.h>

#include <string>

#include "camsim/profiles_cooled_c_swir_first.h"
#include "models/common/cooled_golden_scenarios.h"
#include "models/common/board_golden_sections.h"
#include "models/cooled_c/swir_first.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"

namespace ostrel::models::cooled_c {
namespace {

struct BoardRecord {
  const char* file;
  size_t record;
  bool usb3;
  bool new_board;
};

const BoardRecord kRecords[] = {
    {"c28_m1332", 1019, true, true},
    {"c28_m1332_usb2", 1020, false, true},
    {"c28_m1332_old", 1019, true, false},
    {"c28_m1332_old_usb2", 1020, false, false},
};

class SwirFirstGoldenTraceTest : public ostrel::testing::DriverSimTest<CCooledC28, SwirRow>,
                                 public ::testing::WithParamInterface<BoardRecord> {
 protected:
  CCooledC28& OpenBoard() {
    const BoardRecord& r = GetParam();
    if (r.new_board) return Open(r.record, r.usb3 ? "SIM-M1332" : "SIM-M1332-USB2", kC28);
    cam = &sim.Plug(camsim::SwirFirstOldBoardProfiles()[r.usb3 ? 0 : 1]);
    config = std::make_unique<Implcfg>("TestCam", "ini=" + (dir / "cam.ini").string());
    driver = std::make_unique<CCooledC28>(kC28, Models().at(r.record), config.get(), sim.Path(*cam));
    EXPECT_EQ(driver->OpenUSB(nullptr), S_OK);
    driver->m_status = S_OK;
    driver->PlbFirstOpen2();
    return *driver;
  }
};

TEST_P(SwirFirstGoldenTraceTest, MatchesItsReviewedTrace) {
  CCooledC28& d = OpenBoard();
  cooled_a::testing::GoldenSections g(*cam);
  cooled_a::testing::CooledGoldenPlan plan;
  plan.resolutions = 2;
  plan.conversion_gains = {};
  plan.exposures_us = {8, 1000, 10000, 2000000};
  plan.gains = {100, 200, 1500};
  plan.speeds = {0, 1, 2};
  plan.region = {64, 32, 320, 160};
  const auto own = [&] {
    cooled_b::testing::DepthAndRealtimeSections(d, g);
    (void)d.SetDenoise(0);
    g.Section("denoise off");
    (void)d.SetSharpen(30);
    g.Section("sharpening 30");
    (void)d.SetAntiShutter(1);
    g.Section("anti-shutter");
    cooled_b::testing::ContinuousRunSection(d, g);
  };
  cooled_a::testing::RunCooledGoldenScenarios(d, g, plan, own);
  driver.reset();
  g.Section("close");
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, SwirFirstGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<BoardRecord>& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::cooled_c
