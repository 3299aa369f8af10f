// Golden traces of camera 150F per record (USB 3 and USB 2): open; start in 8 bits and
// deep; exposures from below the offset to past the frame; gains; bandwidth and the
// precise frame rate; a region and the full frame; realtime; the depth there and back;
// strobe delay and duration; software trigger with a count, continuous and cancel;
// external trigger; the sequencer's steps; video mode again; the thermometer; stop.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/bridge_golden_scenarios.h"
#include "models/uncooled_c/model_150f.h"

namespace ostrel::models::uncooled_c {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};

const Record kRecords[] = {{"model150f_m150f", 462, "SIM-M150F"}, {"model150f_m150f_usb2", 463, "SIM-M150F-USB2"}};

class Model150FGoldenTraceTest : public ostrel::testing::DriverSimTest<CModel150F, Row150F>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CModel150F& d = Open(r.record, r.model, kCModel150F);
    group2::GoldenSections g(*cam);
    uncooled_c::testing::BridgeGoldenSections(d, g, 1, {3, 5, 10000, 2000000});
    return g.Text();
  }
};

TEST_P(Model150FGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model150FGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
