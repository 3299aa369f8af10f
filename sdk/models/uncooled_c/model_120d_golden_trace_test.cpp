// Golden traces of CModel120D per record (USB 3 and USB 2): open; start at 8 bits and deep;
// the speed levels; exposures from 0 to past the window's frame; gains; the depth there and
// back; a region and the full frame; realtime; software trigger mode with a count of 3, the
// cancel and video mode again; the thermometer; stop. Compared with the reviewed copies
// under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_c/model_120d.h"

namespace ostrel::models::uncooled_c {
namespace {

struct GoldenRecord120D {
  const char* file;
  size_t record;
  const char* model;
};

const GoldenRecord120D kGoldenRecords120D[] = {{"model120d_m120d", 892, "SIM-M120D"},
                                               {"model120d_m120d_usb2", 893, "SIM-M120D-USB2"}};

class Model120DGoldenTraceTest : public ostrel::testing::DriverSimTest<CModel120D, Row120D>,
                                 public ::testing::WithParamInterface<GoldenRecord120D> {
 protected:
  std::string Scenarios(const GoldenRecord120D& r) {
    CModel120D& d = Open(r.record, r.model, kCModel120D);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 1);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 15589, 15604, 1000000}, {100, 200, 5000}, {0, 1, 2, 3});
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    cooled_a::testing::CornerRegionSections(d, g, 1920, 1080);
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("3 frames");
    (void)d.SoftwareTrigger(0);
    g.Section("cancel");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    g.Section("video mode");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Model120DGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model120DGoldenTraceTest, ::testing::ValuesIn(kGoldenRecords120D),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
