// Golden traces of camera 13C8 per record (USB 3 and USB 2): the bridge cameras' scenario
// (open, start in 8-bit and deep samples, exposures from 0 us to past the 20-bit frame,
// gains, bandwidth, region, realtime, depth, strobe, software trigger with a count,
// continuous and cancel, the sequencer, external trigger, video mode, the thermometer,
// stop), then the region (16, 8, 272, 40), external trigger with the mixed flag and a
// count, and a start in trigger mode. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/bridge_golden_scenarios.h"
#include "models/common/golden_13c6_1467.h"
#include "models/uncooled_e/model_13c8.h"

namespace ostrel::models::uncooled_e {
namespace {

struct Record13c8 {
  const char* file;
  size_t record;
  const char* model;
};

const Record13c8 kRecords13c8[] = {{"cpid13c8_m13c8", 576, "SIM-M13C8"},
                                   {"cpid13c8_m13c8_usb2", 577, "SIM-M13C8-USB2"}};

class Model13c8GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid13C8, Row13c8>,
                                 public ::testing::WithParamInterface<Record13c8> {
 protected:
  std::string Scenarios(const Record13c8& r) {
    CPid13C8& d = Open(r.record, r.model, kRow13c8);
    group2::GoldenSections g(*cam);
    testing::Golden720x540Sections(d, g);
    return g.Text();
  }
};

TEST_P(Model13c8GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model13c8GoldenTraceTest, ::testing::ValuesIn(kRecords13c8),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
