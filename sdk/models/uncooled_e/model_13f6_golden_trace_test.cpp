// Golden traces of camera 13F6 per record (USB 3 and USB 2), the scenario of the cameras with
// the I/O block: open; start at 8 bits and deep; the bandwidth and the precise frame rate;
// exposures from 0 us to past the frame; gains; bandwidth 50 % and back; a region and the
// full frame; realtime; the depth there and back; strobe delay and duration; software
// trigger with a count, continuous and the cancel; the sequencer's steps; external trigger;
// video mode again; the thermometer; stop. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/bridge_golden_scenarios.h"
#include "models/uncooled_e/model_13f6.h"

namespace ostrel::models::uncooled_e {
namespace {

struct GoldenRecord13f6 {
  const char* file;
  size_t record;
  const char* model;
};

const GoldenRecord13f6 kGoldenRecords13f6[] = {{"model13f6_m13f6", 580, "SIM-M13F6"},
                                               {"model13f6_m13f6_usb2", 581, "SIM-M13F6-USB2"}};

class Model13f6GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid13F6, Row13f6>,
                                 public ::testing::WithParamInterface<GoldenRecord13f6> {
 protected:
  std::string Scenarios(const GoldenRecord13f6& r) {
    CPid13F6& d = Open(r.record, r.model, RowCPid13F6());
    group2::GoldenSections g(*cam);
    uncooled_c::testing::BridgeGoldenSections(d, g, 1, {0, 10000, 2000000});
    return g.Text();
  }
};

TEST_P(Model13f6GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model13f6GoldenTraceTest, ::testing::ValuesIn(kGoldenRecords13f6),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
