// Golden traces of camera 12A5 per record (USB 3 and USB 2): open; start in 8-bit and deep
// samples; exposures from 0 us to past the frame; gains; bandwidth and the precise frame
// rate; a region counted from the right edge and the full frame; realtime; depth and back;
// strobe; software trigger with a count, continuous and cancel; the sequencer's steps;
// external trigger; video mode again; an unknown mode; stop. Compared with the reviewed
// copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_1519_12da.h"
#include "models/uncooled_f/model_12a5.h"

namespace ostrel::models::uncooled_f {
namespace {

struct Record12A5 {
  const char* file;
  size_t record;
  const char* model;
};

const Record12A5 kRecords12A5[] = {{"cpid12a5_m12a5", 924, "SIM-M12A5"},
                                   {"cpid12a5_m12a5_usb2", 925, "SIM-M12A5-USB2"}};

class Model12A5GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid12A5, uncooled_d::Row12A7>,
                                 public ::testing::WithParamInterface<Record12A5> {
 protected:
  std::string Scenarios(const Record12A5& r) {
    CPid12A5& d = Open(r.record, r.model, RowCPid12A5());
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 1);
    uncooled_e::testing::BandwidthExposureAndRegionSections(d, g, {0, 10000, 33068, 2000000});
    d.WriteRoiRegisters(d.AlignRoi({16, 8, 528, 408}));
    g.Section("region {16, 8, 528, 408}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    uncooled_e::testing::RealtimeAndDepthSections(d, g);
    cooled_a::testing::IoLineTriggerSections(d, g);
    d.m_trigger_mode = 3;
    d.SetTriggerMode(0);
    g.Section("unknown trigger mode");
    return g.Text();
  }
};

TEST_P(Model12A5GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model12A5GoldenTraceTest, ::testing::ValuesIn(kRecords12A5),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
