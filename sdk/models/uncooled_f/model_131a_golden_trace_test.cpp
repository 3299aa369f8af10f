// Golden traces of camera 131A per record (USB 3 and USB 2): the I/O-block cameras'
// scenario (open; start at both readouts in 8 bits and deep; exposures from below the 14 us
// offset to past the frame; gains; bandwidth and the precise frame rate; a region and the
// full frame; realtime; the depth there and back; strobe pre-delay and delay; software
// trigger with a count, continuous and cancel; the sequencer's steps; external trigger;
// video mode; the thermometer; stop), then sharpening and denoise, the second readout's
// start and region, and a start in trigger mode. Compared with the reviewed copies under
// golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_e/golden_13d4.h"
#include "models/uncooled_f/model_131a.h"

namespace ostrel::models::uncooled_f {
namespace {

struct GoldenRecord131a {
  const char* file;
  size_t record;
  const char* model;
};

const GoldenRecord131a kGoldenRecords131a[] = {{"cpid131a_m131a", 817, "SIM-M131A"},
                                               {"cpid131a_m131a_usb2", 818, "SIM-M131A-USB2"}};

class Model131aGoldenTraceTest : public ostrel::testing::DriverSimTest<CPid131A, uncooled_e::Row13d4>,
                                 public ::testing::WithParamInterface<GoldenRecord131a> {
 protected:
  std::string Scenarios(const GoldenRecord131a& r) {
    CPid131A& d = Open(r.record, r.model, kRow131a);
    group2::GoldenSections g(*cam);
    uncooled_e::testing::GoldenSections13d4(d, g);
    return g.Text();
  }
};

TEST_P(Model131aGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model131aGoldenTraceTest, ::testing::ValuesIn(kGoldenRecords131a),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
