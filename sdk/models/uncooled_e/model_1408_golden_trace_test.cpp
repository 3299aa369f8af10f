// Golden traces of camera 1408 per record (USB 3 and USB 2 at revision 1792, and USB 3 at
// revision 1000): open; start at both readouts at 8 bits and deep; the bandwidth and the
// precise frame rate; exposures from 0 us to past the frame; gains; the region
// (0, 0, 1024, 512) and the full frame; the depth there and back; a count through the
// I/O part; the sequencer; then the sections the 0x178B cameras share (realtime, trigger
// modes, counts and cancel, strobe, a start in trigger mode, stop). Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/model_1386_1408_golden_sections.h"
#include "models/uncooled_e/model_1408.h"

namespace ostrel::models::uncooled_e {
namespace {

struct Record1408 {
  const char* file;
  size_t record;
  const char* model;
};

const Record1408 kRecords1408[] = {{"cpid1408_m1408", 606, "SIM-M1408"},
                                   {"cpid1408_m1408_usb2", 607, "SIM-M1408-USB2"},
                                   {"cpid1408_m1408_revision_1000", 606, "SIM-M1408-V03E8"}};

class Model1408GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid1408, Row1408>,
                                 public ::testing::WithParamInterface<Record1408> {
 protected:
  std::string Scenarios(const Record1408& r) {
    CPid1408& d = Open(r.record, r.model, kRow1408);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    testing::BandwidthExposureAndGainSections(d, g);
    testing::RegionAndDepthSections(d, g, {0, 0, 1024, 512});
    (void)d.SetBurstCount(2);
    g.Section("2 frames a trigger");
    (void)d.SetSequencerMode(1);
    (void)d.SetSequencerExpoTime(1, 1000);
    (void)d.SetSequencerGain(1, 200);
    g.Section("sequencer step 1: 1000 us, 200 %");
    (void)d.SetSequencerMode(0);
    g.Section("sequencer off");
    testing::RealtimeTriggerStrobeAndStopSections(d, g);
    return g.Text();
  }
};

TEST_P(Model1408GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1408GoldenTraceTest, ::testing::ValuesIn(kRecords1408),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
