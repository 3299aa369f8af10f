// Golden traces of cameras 133B and 1341 per record (USB 3 and USB 2): open; starts at
// both resolutions at 8 bits and deep with the link training, window, speed and frame
// memory; exposures from 1 us to past the frame; gains; the four speed levels; a region
// at the corner and the full frame; realtime; conversion gain; the thermometer; global
// reset; sharpening; denoise; the depth there and back; the still switch there and back;
// strobe; software trigger with a count of 3, continuous and the trigger stop; the
// sequencer; external trigger mixed; video mode; stop. Compared with the reviewed copies
// under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/uncooled_f/model_133b.h"
#include "models/uncooled_f/model_133b_149f_test_support.h"

namespace ostrel::models::uncooled_f {
namespace {

struct GoldenRecord133B {
  const char* file;
  size_t record;
  const char* model;
  const Row133B& (*row)();
};

const GoldenRecord133B kGoldenRecords133B[] = {{"cpid133b_m133b", 811, "SIM-M133B", RowCPid133B},
                                               {"cpid133b_m133b_usb2", 812, "SIM-M133B-USB2", RowCPid133B},
                                               {"cpid1341_m1341", 815, "SIM-M1341", RowCPid1341},
                                               {"cpid1341_m1341_usb2", 816, "SIM-M1341-USB2", RowCPid1341}};

class Model133BGoldenTraceTest : public ostrel::testing::DriverSimTest<CPid133B, Row133B>,
                                 public ::testing::WithParamInterface<GoldenRecord133B> {
 protected:
  std::string Scenarios(const GoldenRecord133B& r) {
    CPid133B& d = Open(r.record, r.model, r.row());
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {1, 10000, 2000000}, {100, 600, 2100}, {0, 1, 2, 3});
    cooled_a::testing::CornerRegionSections(d, g, 2048, 2048);
    (void)d.SetConversionGain(0);
    g.Section("low conversion gain");
    (void)d.SetConversionGain(1);
    g.Section("high conversion gain");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    (void)d.SetGlobalReset(1);
    g.Section("global reset on");
    (void)d.SetGlobalReset(0);
    g.Section("global reset off");
    testing::SpeedLevelClosingSections(d, g);
    return g.Text();
  }
};

TEST_P(Model133BGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model133BGoldenTraceTest, ::testing::ValuesIn(kGoldenRecords133B),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
