// Golden traces of camera 1316 per record (USB 3 and USB 2): open; start at the three
// readouts in 8-bit and deep samples; exposures from 0 us to past the frame; gains across
// the range words; bandwidth and the precise frame rate; a region and the full frame;
// conversion gain; depth and back; the still switch to each reduced readout and back;
// reload; strobe, software trigger with a count, continuous and cancel, external trigger,
// video mode again; stop. Compared with the reviewed copies under golden/ (golden_trace.h
// says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/cooled_a/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_f/model_1316.h"

namespace ostrel::models::uncooled_f {
namespace {

using group2::GoldenRecord;

const GoldenRecord kRecords1316[] = {{"cpid1316_m1316", 823, "SIM-M1316"},
                                     {"cpid1316_m1316_usb2", 824, "SIM-M1316-USB2"}};

class Model1316GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid1316, group2::Cm2811Row>,
                                 public ::testing::WithParamInterface<GoldenRecord> {
 protected:
  std::string Scenarios(const GoldenRecord& r) {
    CPid1316& d = Open(r.record, r.model, RowCPid1316());
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 3);
    (void)d.SetBandwidth(100, false);
    (void)d.SetPrecise(100);
    g.Section("bandwidth 100 %, precise 100");
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 10000, 1000000}, {100, 200, 800, 10000}, {});
    (void)d.SetBandwidth(50, true);
    g.Section("bandwidth 50 %");
    cooled_a::testing::CornerRegionSections(d, g, 6224, 4168);
    (void)d.SetConversionGain(1);
    g.Section("conversion gain high");
    (void)d.SetConversionGain(0);
    g.Section("conversion gain low");
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    (void)d.SwitchStill(2, 1, 0);
    g.Section("still switch to resolution 2");
    (void)d.SwitchStill(0, 0, 0);
    g.Section("back to resolution 0");
    (void)d.ReloadSensor();
    g.Section("reload in video mode");
    cooled_a::testing::IoLineTriggerSections(d, g);
    return g.Text();
  }
};

TEST_P(Model1316GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1316GoldenTraceTest, ::testing::ValuesIn(kRecords1316),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
