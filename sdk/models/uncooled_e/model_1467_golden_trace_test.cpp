// Golden traces of camera 1467 per record (USB 3 and USB 2): the bridge cameras' scenario
// at both readouts (open, start in 8-bit and deep samples, exposures from 0 us to past the
// frame, gains, bandwidth, region, realtime, depth, strobe, software trigger with a count,
// continuous and cancel, the sequencer, external trigger, video mode, the thermometer,
// stop), then the region {8, 2, 60, 10}, the conversion gain, external trigger with the
// mixed flag and a count, and a start in trigger mode. Compared with the reviewed copies
// under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_13c6_1467.h"
#include "models/uncooled_e/model_1467.h"

namespace ostrel::models::uncooled_e {
namespace {

struct Record1467 {
  const char* file;
  size_t record;
  const char* model;
};

const Record1467 kRecords1467[] = {{"cpid1467_m1467", 594, "SIM-M1467"},
                                   {"cpid1467_m1467_usb2", 595, "SIM-M1467-USB2"}};

class Model1467GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid1467, Row1467>,
                                 public ::testing::WithParamInterface<Record1467> {
 protected:
  std::string Scenarios(const Record1467& r) {
    CPid1467& d = Open(r.record, r.model, RowCPid1467());
    group2::GoldenSections g(*cam);
    uncooled_c::testing::BridgeGoldenSections(d, g, 2, {0, 100, 1000000, 60000000});
    d.WriteRoiRegisters(d.AlignRoi({8, 2, 60, 10}));
    g.Section("region {8, 2, 60, 10}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.SetConversionGain(1);
    g.Section("conversion gain 1");
    testing::TriggerGoldenSections(d, g);
    return g.Text();
  }
};

TEST_P(Model1467GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1467GoldenTraceTest, ::testing::ValuesIn(kRecords1467),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
