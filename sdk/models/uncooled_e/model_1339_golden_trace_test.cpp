// Golden traces of camera 1339 per record (USB 3 and USB 2): the I/O-block cameras'
// scenario (open with the EEPROM's HDR defaults; starts at both resolutions at 8 bits and
// deep with the link training, window, ring and mode registers; bandwidth and frame rate;
// exposures from 1 us to past the frame; gains; a region; realtime; the depth; strobe;
// software trigger with a count of 3, continuous and the trigger stop; the sequencer;
// external trigger; video mode; stop), then after a new start: three row bands and the
// list emptied, a region at the right edge, pause and resume, HDR merge, sharpening,
// denoise, the still switch there and back, stop. Compared with the reviewed copies under
// golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/board_golden_sections.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/bridge_golden_scenarios.h"
#include "models/uncooled_e/model_1339.h"

namespace ostrel::models::uncooled_e {
namespace {

struct GoldenRecord1339 {
  const char* file;
  size_t record;
  const char* model;
};

const GoldenRecord1339 kGoldenRecords1339[] = {{"model1339_m1339", 582, "SIM-M1339"},
                                               {"model1339_m1339_usb2", 583, "SIM-M1339-USB2"}};

class Model1339GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid1339, uncooled_b::SeriesRow>,
                                 public ::testing::WithParamInterface<GoldenRecord1339> {
 protected:
  std::string Scenarios(const GoldenRecord1339& r) {
    CPid1339& d = Open(r.record, r.model, RowCPid1339());
    group2::GoldenSections g(*cam);
    uncooled_c::testing::BridgeGoldenSections(d, g, 2, {1, 10000, 2000000});
    (void)d.StartCamera(0);
    (void)d.StartSensor();
    g.Skip();
    (void)d.SetPrecise(100);
    g.Section("precise 100");
    const RoiRect bands[] = {{8, 100, 272, 200}, {8, 1000, 272, 1100}, {8, 500, 272, 532}};
    RoiRect summary{};
    (void)d.CheckRoiList(&summary, bands, 3);
    d.WriteRoiListRegisters(bands, 3, summary);
    g.Section("three row bands");
    d.WriteRoiListRegisters(nullptr, 0, RoiRect{});
    g.Section("no bands");
    d.WriteRoiRegisters(d.AlignRoi({2000, 0, 2040, 100}));
    g.Section("region {2000, 0, 2040, 100}");
    (void)d.Pause(1);
    g.Section("pause");
    (void)d.Pause(0);
    g.Section("resume");
    (void)d.SetHdrKb(2089, 1459);
    (void)d.SetHdrThreshold(3900);
    g.Section("HDR K 2089, B 1459, threshold 3900");
    (void)d.SetSharpen(100);
    g.Section("sharpen 100");
    (void)d.SetDenoise(50);
    g.Section("denoise 50");
    cooled_b::testing::StillSections(d, g, 1);
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Model1339GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1339GoldenTraceTest, ::testing::ValuesIn(kGoldenRecords1339),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
