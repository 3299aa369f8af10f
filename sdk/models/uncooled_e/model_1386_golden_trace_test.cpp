// Golden traces of camera 1386 per record (USB 3 and USB 2): open; start at 8 bits and deep;
// the bandwidth and the precise frame rate; exposures from 0 us to past the frame; gains;
// the region (0, 0, 256, 32) and the full frame; the depth there and back; realtime;
// software trigger mode with 3 frames, continuous and a cancelled count; external trigger
// with a count; video mode again; the strobe; a start in trigger mode; stop. Compared with
// the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_e/model_1386.h"
#include "models/common/model_1386_1408_golden_sections.h"

namespace ostrel::models::uncooled_e {
namespace {

struct Record1386 {
  const char* file;
  size_t record;
  const char* model;
};

const Record1386 kRecords1386[] = {{"cpid1386_m1386", 578, "SIM-M1386"}, {"cpid1386_m1386_usb2", 579, "SIM-M1386-USB2"}};

class Model1386GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid1386, Row1386>,
                                 public ::testing::WithParamInterface<Record1386> {
 protected:
  std::string Scenarios(const Record1386& r) {
    CPid1386& d = Open(r.record, r.model, kRow1386);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 1);
    testing::BandwidthExposureAndGainSections(d, g);
    testing::RegionAndDepthSections(d, g, {0, 0, 256, 32});
    testing::RealtimeTriggerStrobeAndStopSections(d, g);
    return g.Text();
  }
};

TEST_P(Model1386GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1386GoldenTraceTest, ::testing::ValuesIn(kRecords1386),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
