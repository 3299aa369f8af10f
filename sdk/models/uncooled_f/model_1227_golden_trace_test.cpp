// Golden traces of cameras 1227 and 1225 per record (USB 3 and USB 2): open; start at each
// of the three readout modes in 8-bit and deep samples; exposures from 0 us to past the
// frame; gains; bandwidth and the precise frame rate; a region and the full frame;
// realtime; depth and back; sharpen and denoise; the still switch into index 1 and back;
// strobe; software trigger with a count, continuous and cancel; the sequencer's steps;
// external trigger; video mode again; stop. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_1519_12da.h"
#include "models/uncooled_f/model_1227.h"

namespace ostrel::models::uncooled_f {
namespace {

struct Record1227 {
  const char* file;
  size_t record;
  const char* model;
  const Row1227* row;
};

const Record1227 kRecords1227[] = {{"cpid1227_m1227", 920, "SIM-M1227", &RowCPid1227()},
                                   {"cpid1227_m1227_usb2", 921, "SIM-M1227-USB2", &RowCPid1227()},
                                   {"cpid1225_m1225", 922, "SIM-M1225", &RowCPid1225()},
                                   {"cpid1225_m1225_usb2", 923, "SIM-M1225-USB2", &RowCPid1225()}};

class Model1227GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid1227, Row1227>,
                                 public ::testing::WithParamInterface<Record1227> {
 protected:
  std::string Scenarios(const Record1227& r) {
    CPid1227& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 3);
    uncooled_e::testing::BandwidthExposureAndRegionSections(d, g, {0, 10000, 1000000, 2000000000u});
    uncooled_e::testing::RealtimeAndDepthSections(d, g);
    (void)d.SetSharpen(300);
    (void)d.SetDenoise(5);
    g.Section("sharpen and denoise");
    (void)d.SwitchStill(1, 1, 0);
    g.Section("still switch to resolution 1");
    (void)d.SwitchStill(0, 0, 0);
    g.Section("still switch back to resolution 0");
    cooled_a::testing::IoLineTriggerSections(d, g);
    return g.Text();
  }
};

TEST_P(Model1227GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1227GoldenTraceTest, ::testing::ValuesIn(kRecords1227),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
