// Golden traces of cameras 1223 and 1221 per record (USB 3 and USB 2 at FPGA 0x0700, and USB
// 3 at 0x06FF, the earlier register map): open; start at both readouts at 8 bits and deep;
// the bandwidth and the precise frame rate; exposures from 0 us to past the frame; gains;
// the region {16, 0, 3072, 2048}, the full frame; the depth there and back; the black
// level; the still switch (no still form); a count through the I/O part; the sequencer;
// then realtime, trigger modes, counts and the cancel, strobe, a start in trigger mode and
// stop. Compared with the reviewed copies under golden/ (golden_trace.h says how to update
// them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/model_1386_1408_golden_sections.h"
#include "models/uncooled_f/model_1223.h"

namespace ostrel::models::uncooled_f {
namespace {

struct Record1223 {
  const char* file;
  size_t record;
  const char* model;
  const Row1223* row;
};

const Record1223 kRecords1223[] = {{"cpid1223_m1223", 926, "SIM-M1223", &RowCPid1223()},
                                   {"cpid1223_m1223_usb2", 927, "SIM-M1223-USB2", &RowCPid1223()},
                                   {"cpid1223_m1223_fpga_06ff", 926, "SIM-M1223-V06FF", &RowCPid1223()},
                                   {"cpid1221_m1221", 928, "SIM-M1221", &RowCPid1221()},
                                   {"cpid1221_m1221_usb2", 929, "SIM-M1221-USB2", &RowCPid1221()},
                                   {"cpid1221_m1221_fpga_06ff", 928, "SIM-M1221-V06FF", &RowCPid1221()}};

class Model1223GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid1223, Row1223>,
                                 public ::testing::WithParamInterface<Record1223> {
 protected:
  std::string Scenarios(const Record1223& r) {
    CPid1223& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    uncooled_e::testing::BandwidthExposureAndGainSections(d, g);
    uncooled_e::testing::RegionAndDepthSections(d, g, {16, 0, 3072, 2048});
    (void)d.SetBlackLevel(0x0123);
    g.Section("black level 0x0123");
    (void)d.SwitchStill(1, 1, 0);
    g.Section("still switch");
    (void)d.SetBurstCount(2);
    g.Section("2 frames a trigger");
    (void)d.SetSequencerMode(1);
    (void)d.SetSequencerExpoTime(1, 1000);
    (void)d.SetSequencerGain(1, 200);
    g.Section("sequencer step 1: 1000 us, 200 %");
    (void)d.SetSequencerMode(0);
    g.Section("sequencer off");
    uncooled_e::testing::RealtimeTriggerStrobeAndStopSections(d, g);
    return g.Text();
  }
};

TEST_P(Model1223GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1223GoldenTraceTest, ::testing::ValuesIn(kRecords1223),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
