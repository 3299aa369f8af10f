// Golden traces of cameras 128A and 1288 per record (USB 3 and USB 2): open; start in 8-bit
// and deep samples; exposures from 0 us to past the frame; gains; bandwidth and the precise
// frame rate; a region counted from the right edge and the full frame; realtime; depth and
// back; strobe; software trigger with a count, continuous and cancel; the sequencer's steps;
// external trigger; video mode again; stop. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_1519_12da.h"
#include "models/uncooled_f/model_128a.h"

namespace ostrel::models::uncooled_f {
namespace {

struct Record128A {
  const char* file;
  size_t record;
  const char* model;
  const Row128A* row;
};

const Record128A kRecords128A[] = {{"cpid128a_m128a", 916, "SIM-M128A", &RowCPid128A()},
                                   {"cpid128a_m128a_usb2", 917, "SIM-M128A-USB2", &RowCPid128A()},
                                   {"cpid1288_m1288", 918, "SIM-M1288", &RowCPid1288()},
                                   {"cpid1288_m1288_usb2", 919, "SIM-M1288-USB2", &RowCPid1288()}};

class Model128AGoldenTraceTest : public ostrel::testing::DriverSimTest<CPid128A, Row128A>,
                                 public ::testing::WithParamInterface<Record128A> {
 protected:
  std::string Scenarios(const Record128A& r) {
    CPid128A& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 1);
    uncooled_e::testing::BandwidthExposureAndRegionSections(d, g, {0, 10000, 99898, 2000000});
    (void)d.SetSharpen(300);
    (void)d.SetDenoise(5);
    g.Section("sharpen and denoise");
    (void)d.SetStrobeDelayTime(100);
    g.Section("strobe pre-delay 100 us");
    uncooled_e::testing::RealtimeAndDepthSections(d, g);
    cooled_a::testing::IoLineTriggerSections(d, g);
    return g.Text();
  }
};

TEST_P(Model128AGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model128AGoldenTraceTest, ::testing::ValuesIn(kRecords128A),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
