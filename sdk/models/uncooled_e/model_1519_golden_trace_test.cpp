// Golden traces of cameras 1519, 14C4, 1431 and 1373 per record (USB 3 and USB 2): open; start at
// each readout in 8-bit and deep samples; exposures from 0 us to past the frame; gains;
// bandwidth and the precise frame rate; a region counted from the right edge and the full
// frame; black level and conversion gain; realtime; depth and back; the still switch to
// 1920 x 1080 and back (1431, 1373: none); strobe delay and duration; software trigger with a
// count, continuous and cancel; the sequencer's steps; external trigger; video mode again;
// stop. Compared with the reviewed copies under golden/ (golden_trace.h says how to update
// them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_1519_12da.h"
#include "models/uncooled_e/model_1519.h"

namespace ostrel::models::uncooled_e {
namespace {

struct Record1519 {
  const char* file;
  size_t record;
  const char* model;
  const Row1519& (*row)();
};

const Record1519 kRecords1519[] = {{"cpid1519_m1519", 612, "SIM-M1519", &RowCPid1519},
                                   {"cpid1519_m1519_usb2", 613, "SIM-M1519-USB2", &RowCPid1519},
                                   {"cpid1431_m1431", 614, "SIM-M1431", &RowCPid1431},
                                   {"cpid1431_m1431_usb2", 615, "SIM-M1431-USB2", &RowCPid1431},
                                   {"cpid14c4_m14c4", 616, "SIM-M14C4", &RowCPid14C4},
                                   {"cpid14c4_m14c4_usb2", 617, "SIM-M14C4-USB2", &RowCPid14C4},
                                   {"cpid1373_m1373", 821, "SIM-M1373", &RowCPid1373},
                                   {"cpid1373_m1373_usb2", 822, "SIM-M1373-USB2", &RowCPid1373}};

class Model1519GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid1519, Row1519>,
                                 public ::testing::WithParamInterface<Record1519> {
 protected:
  std::string Scenarios(const Record1519& r) {
    CPid1519& d = Open(r.record, r.model, r.row());
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    testing::BandwidthExposureAndRegionSections(d, g, {0, 10000, 99940, 2000000});
    (void)d.SetBlackLevel(0x50);
    g.Section("black level 0x50");
    (void)d.SetConversionGain(1);
    g.Section("conversion gain high");
    testing::RealtimeAndDepthSections(d, g);
    (void)d.SwitchStill(1, 1, 0);
    g.Section("still switch to resolution 1");
    (void)d.SwitchStill(0, 0, 0);
    g.Section("still switch to resolution 0");
    cooled_a::testing::IoLineTriggerSections(d, g);
    return g.Text();
  }
};

TEST_P(Model1519GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1519GoldenTraceTest, ::testing::ValuesIn(kRecords1519),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
