// Golden traces of camera 1384 per record (USB 3 and USB 2): the 720 x 540 cameras' whole
// scenario (open, start in 8-bit and deep samples, exposures from 0 us to past the 20-bit
// frame, gains, bandwidth, region, realtime, depth, strobe, software trigger with a count,
// continuous and cancel, the sequencer, external trigger, video mode, the thermometer,
// stop, the region (16, 8, 272, 40), external trigger with the mixed flag and a count, a
// start in trigger mode) on the alternate FPGA map. Compared with the reviewed copies
// under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_13c6_1467.h"
#include "models/uncooled_f/model_1384.h"

namespace ostrel::models::uncooled_f {
namespace {

struct Record1384 {
  const char* file;
  size_t record;
  const char* model;
};

const Record1384 kRecords1384[] = {{"cpid1384_m1384", 807, "SIM-M1384"},
                                   {"cpid1384_m1384_usb2", 808, "SIM-M1384-USB2"}};

class Model1384GoldenTraceTest : public ostrel::testing::DriverSimTest<uncooled_e::CPid13C8, uncooled_e::Row13c8>,
                                 public ::testing::WithParamInterface<Record1384> {};

TEST_P(Model1384GoldenTraceTest, MatchesItsReviewedTrace) {
  uncooled_e::CPid13C8& d = Open(GetParam().record, GetParam().model, RowCPid1384());
  group2::GoldenSections g(*cam);
  uncooled_e::testing::Golden720x540Sections(d, g);
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, g.Text());
}

INSTANTIATE_TEST_SUITE_P(Records, Model1384GoldenTraceTest, ::testing::ValuesIn(kRecords1384),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
