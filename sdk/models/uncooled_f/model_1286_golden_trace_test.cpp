// Golden traces of cameras 1286, 148B and 1489 per record (USB 3 and USB 2): open; start at
// both readouts in 8-bit and deep samples; exposures from 0 us to past the frame; gains;
// bandwidth and the precise frame rate; a region (its y counted from the bottom) and the
// full frame; realtime; depth and back; the still form; strobe; software trigger with a
// count, continuous and cancel; the sequencer's steps; external trigger; video mode again;
// stop. Compared with the reviewed copies under golden/ (golden_trace.h says how to update
// them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_1519_12da.h"
#include "models/uncooled_f/model_1286.h"

namespace ostrel::models::uncooled_f {
namespace {

struct Record1286 {
  const char* file;
  size_t record;
  const char* model;
  const Row1286* row;
};

const Record1286 kRecords1286[] = {{"cpid1286_m1286", 930, "SIM-M1286", &RowCPid1286()},
                                   {"cpid1286_m1286_usb2", 931, "SIM-M1286-USB2", &RowCPid1286()},
                                   {"cpid148b_m148b", 932, "SIM-M148B", &RowCPid148B()},
                                   {"cpid148b_m148b_usb2", 933, "SIM-M148B-USB2", &RowCPid148B()},
                                   {"cpid1489_m1489", 936, "SIM-M1489", &RowCPid1489()},
                                   {"cpid1489_m1489_usb2", 937, "SIM-M1489-USB2", &RowCPid1489()}};

class Model1286GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid1286, Row1286>,
                                 public ::testing::WithParamInterface<Record1286> {
 protected:
  std::string Scenarios(const Record1286& r) {
    CPid1286& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    uncooled_e::testing::BandwidthExposureAndRegionSections(d, g, {0, 10000, 99893, 2000000});
    d.WriteRoiRegisters({0, 0, 3200, 1100});
    g.Section("region {0, 0, 3200, 1100}: y from the bottom");
    d.WriteRoiRegisters({});
    g.Skip();
    uncooled_e::testing::RealtimeAndDepthSections(d, g);
    (void)d.SwitchStill(0, 1, 0);
    g.Section("still on");
    (void)d.SwitchStill(0, 0, 0);
    g.Section("still off");
    d.m_strobe_mode = true;
    (void)d.SetStrobeDelayTime(100000);
    g.Section("strobe delay 100000 us in video mode");
    (void)d.SetExpoTimeInternal(20000);
    g.Section("exposure 20000 us repeats the strobe");
    d.m_strobe_mode = false;
    cooled_a::testing::IoLineTriggerSections(d, g);
    return g.Text();
  }
};

TEST_P(Model1286GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1286GoldenTraceTest, ::testing::ValuesIn(kRecords1286),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
