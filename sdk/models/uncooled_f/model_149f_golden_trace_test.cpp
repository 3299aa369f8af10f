// Golden traces of camera 149F per record (USB 3 and USB 2): open; starts at both
// resolutions at 8 bits (the 11-bit ADC mode) and deep (the 12-bit one) with the
// calibration, training, window, speed and ring; exposures from 1 us to past the frame;
// gains; the four speed levels; a region at the corner and the full frame; the format
// switched to RAW11 and back to RAW12 (the ADC mode switch) and from RAW10 to RAW12 (none);
// low noise, global reset, HDR coefficients and gains; the thermometer; realtime; the
// depth there and back; strobe; software trigger with a count of 3, continuous and the
// stop; the sequencer; external trigger mixed; video mode; stop. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "base/plbase/pixel_formats.h"
#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/uncooled_f/model_133b_149f_test_support.h"
#include "models/uncooled_f/model_149f.h"

namespace ostrel::models::uncooled_f {
namespace {

struct GoldenRecord149F {
  const char* file;
  size_t record;
  const char* model;
};

const GoldenRecord149F kGoldenRecords149F[] = {{"cpid149f_m149f", 813, "SIM-M149F"},
                                               {"cpid149f_m149f_usb2", 814, "SIM-M149F-USB2"}};

class Model149FGoldenTraceTest : public ostrel::testing::DriverSimTest<CPid149F, cooled_d::FamilyRow>,
                                 public ::testing::WithParamInterface<GoldenRecord149F> {
 protected:
  void Format(CPid149F& d, group2::GoldenSections& g, uint8_t from, uint8_t to, const std::string& name) {
    d.m_pixel_format = to;
    d.SetPixelFormat(from);
    g.Section(name);
  }
  std::string Scenarios(const GoldenRecord149F& r) {
    CPid149F& d = Open(r.record, r.model, RowCPid149F());
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {1, 10000, 2000000}, {100, 600, 2100}, {0, 1, 2, 3});
    cooled_a::testing::CornerRegionSections(d, g, 2048, 2048);
    Format(d, g, RAW8, RAW12, "format RAW8 to RAW12");
    Format(d, g, RAW12, RAW11, "format RAW12 to RAW11");
    Format(d, g, RAW11, RAW12, "format RAW11 to RAW12");
    Format(d, g, RAW10, RAW12, "format RAW10 to RAW12");
    (void)d.SetLowNoiseInternal(1);
    g.Section("low noise");
    (void)d.SetGlobalReset(1);
    g.Section("global reset on");
    (void)d.SetGlobalReset(0);
    g.Section("global reset off");
    (void)d.SetHdrKb(2359, 2657);
    g.Section("HDR K 2359, B 2657");
    (void)d.SetHdrGain(200, 1600);
    g.Section("HDR gains 200 %, 1600 %");
    Format(d, g, RAW12, RAW8, "format RAW12 to RAW8");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    testing::SpeedLevelClosingSections(d, g);
    return g.Text();
  }
};

TEST_P(Model149FGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model149FGoldenTraceTest, ::testing::ValuesIn(kGoldenRecords149F),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
