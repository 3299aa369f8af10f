// Golden traces of camera 1382 per record (USB 3 and USB 2 at revision 0x200, and USB 3 at
// revision 0x1FF, the full sensor clock): the bridge cameras' scenario (open, start in
// 8-bit and deep samples, exposures from 0 us to past the frame, gains, bandwidth, region,
// realtime, depth, strobe, software trigger with a count, continuous and cancel, the
// sequencer, external trigger, video mode, the thermometer, stop), then the region (16, 8,
// 272, 40) counted from the right edge, external trigger with the mixed flag and a count,
// and a start in trigger mode. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_13c6_1467.h"
#include "models/uncooled_f/model_1382.h"

namespace ostrel::models::uncooled_f {
namespace {

struct Record1382 {
  const char* file;
  size_t record;
  const char* model;
};

const Record1382 kRecords1382[] = {{"cpid1382_m1382", 819, "SIM-M1382"},
                                   {"cpid1382_m1382_usb2", 820, "SIM-M1382-USB2"},
                                   {"cpid1382_m1382_revision_1ff", 819, "SIM-M1382-V01FF"}};

class Model1382GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid1382, uncooled_e::Row13c6>,
                                 public ::testing::WithParamInterface<Record1382> {
 protected:
  std::string Scenarios(const Record1382& r) {
    CPid1382& d = Open(r.record, r.model, RowCPid1382());
    group2::GoldenSections g(*cam);
    uncooled_c::testing::BridgeGoldenSections(d, g, 1, {0, 1000, 100000, 4000000});
    d.WriteRoiRegisters(d.AlignRoi({16, 8, 272, 40}));
    g.Section("region {16, 8, 272, 40}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    uncooled_e::testing::TriggerGoldenSections(d, g);
    return g.Text();
  }
};

TEST_P(Model1382GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1382GoldenTraceTest, ::testing::ValuesIn(kRecords1382),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
