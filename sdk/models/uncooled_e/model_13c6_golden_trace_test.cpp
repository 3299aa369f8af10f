// Golden traces of cameras 13C6, 13B5 and 13D0 per record (USB 3 and USB 2): the bridge
// cameras' scenario (open, start in 8-bit and deep samples, exposures from 0 us to past the
// frame, gains, bandwidth, region, realtime, depth, strobe, software trigger with a count,
// continuous and cancel, the sequencer, external trigger, video mode, the thermometer,
// stop), then the region (16, 8, 272, 40) counted from the right edge, external trigger
// with the mixed flag and a count, and a start in trigger mode. Compared with the reviewed
// copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_13c6_1467.h"
#include "models/uncooled_e/model_13c6.h"

namespace ostrel::models::uncooled_e {
namespace {

struct Record13c6 {
  const char* file;
  size_t record;
  const char* model;
  const Row13c6& (*row)();
};

const Record13c6 kRecords13c6[] = {{"cpid13c6_m13c6", 596, "SIM-M13C6", RowCPid13C6},
                                   {"cpid13c6_m13c6_usb2", 597, "SIM-M13C6-USB2", RowCPid13C6},
                                   {"cpid13b5_m13b5", 598, "SIM-M13B5", RowCPid13B5},
                                   {"cpid13b5_m13b5_usb2", 599, "SIM-M13B5-USB2", RowCPid13B5},
                                   {"cpid13d0_m13d0", 600, "SIM-M13D0", RowCPid13D0},
                                   {"cpid13d0_m13d0_usb2", 601, "SIM-M13D0-USB2", RowCPid13D0}};

class Model13c6GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid13C6, Row13c6>,
                                 public ::testing::WithParamInterface<Record13c6> {
 protected:
  std::string Scenarios(const Record13c6& r) {
    CPid13C6& d = Open(r.record, r.model, r.row());
    group2::GoldenSections g(*cam);
    uncooled_c::testing::BridgeGoldenSections(d, g, 1, {0, 1000, 100000, 4000000});
    d.WriteRoiRegisters(d.AlignRoi({16, 8, 272, 40}));
    g.Section("region {16, 8, 272, 40}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    testing::TriggerGoldenSections(d, g);
    return g.Text();
  }
};

TEST_P(Model13c6GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model13c6GoldenTraceTest, ::testing::ValuesIn(kRecords13c6),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
