// Golden traces of the 0x250A cameras per model and record (USB 3 and USB 2): open;
// start in both resolutions at 8 bits and deep; exposures from 0 to past the frame;
// gains; the speed levels and one past them; a region at the bottom right and the full
// frame; the depth there and back and the still switch to resolution 1 and back; on Ua13
// the still switch while binning and the bin/skip switch in resolution 1 both ways; the
// temperature; stop. Compared with the reviewed copies under golden/ (golden_trace.h
// says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_a/chip_250a.h"
#include "pipeline/pipeline.h"

namespace ostrel::models::uncooled_a {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row250a* row;
};

const Record kRecords[] = {
    {"ua13_m10a9", 299, "SIM-M10A9", &kUa13}, {"ua13_m10a9_usb2", 300, "SIM-M10A9-USB2", &kUa13},
    {"ua15_m10a8", 303, "SIM-M10A8", &kUa15}, {"ua15_m10a8_usb2", 304, "SIM-M10A8-USB2", &kUa15},
    {"ua21_m1201", 314, "SIM-M1201", &kUa21}, {"ua21_m1201_usb2", 315, "SIM-M1201-USB2", &kUa21},
};

class Chip250aGoldenTraceTest : public ostrel::testing::DriverSimTest<CUa250a, Row250a>,
                                public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CUa250a& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    d.m_skip = 0;  // Ua13 bins unless a section says otherwise
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 100000, 10000000}, {100, 400, 5000},
                                                 {0, 1, 2, 4, 5});
    cooled_a::testing::CornerRegionSections(d, g, int32_t(r.row->width), int32_t(r.row->height));
    // The still switch takes the pipeline's exposure.
    if (const PipelineRef p = d.pipeline()) {
      PlSettingsWrite write(*p);
      p->Settings.ExposureTime = 20000;
    }
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    if (r.row->bin_skip) {
      (void)d.SwitchStill(1, 0, 0);
      g.Section("back to resolution 1 for video, binning");
      d.m_skip = 1;
      (void)d.SetBinSkipMode(1);
      g.Section("skip");
      (void)d.SetExpoTimeInternal(1000);
      g.Section("exposure 1000 us, skipping");
      d.m_skip = 0;
      (void)d.SetBinSkipMode(0);
      g.Section("bin");
      (void)d.SetExpoTimeInternal(1000);
      g.Section("exposure 1000 us, binning");
      (void)d.SwitchStill(0, 1, 0);
      g.Section("still switch to resolution 0, binning");
    }
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    uint16_t version = 0;
    (void)d.ReadFpgaVersion(&version);
    g.Section("version word");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Chip250aGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Chip250aGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
