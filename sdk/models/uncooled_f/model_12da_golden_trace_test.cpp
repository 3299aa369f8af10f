// Golden traces of camera 12DA per record (USB 3 and USB 2): open; start in 8-bit and deep
// samples; exposures from 0 us to past the frame; gains; bandwidth and the precise frame
// rate; a region counted from the right edge and the full frame; conversion gain; realtime;
// depth and back; strobe delay and duration; software trigger with a count, continuous and
// cancel; the sequencer's steps; external trigger; video mode again; stop. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_1519_12da.h"
#include "models/uncooled_f/model_12da.h"

namespace ostrel::models::uncooled_f {
namespace {

struct Record12DA {
  const char* file;
  size_t record;
  const char* model;
};

const Record12DA kRecords12DA[] = {{"cpid12da_m12da", 803, "SIM-M12DA"}, {"cpid12da_m12da_usb2", 804, "SIM-M12DA-USB2"}};

class Model12DAGoldenTraceTest : public ostrel::testing::DriverSimTest<CPid12DA, Row12DA>,
                                 public ::testing::WithParamInterface<Record12DA> {
 protected:
  std::string Scenarios(const Record12DA& r) {
    CPid12DA& d = Open(r.record, r.model, RowCPid12DA());
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 1);
    uncooled_e::testing::BandwidthExposureAndRegionSections(d, g, {0, 10000, 99945, 2000000});
    (void)d.SetConversionGain(0);
    g.Section("conversion gain low");
    uncooled_e::testing::RealtimeAndDepthSections(d, g);
    cooled_a::testing::IoLineTriggerSections(d, g);
    return g.Text();
  }
};

TEST_P(Model12DAGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model12DAGoldenTraceTest, ::testing::ValuesIn(kRecords12DA),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
