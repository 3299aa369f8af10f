// Golden traces of camera 1284 per record (USB 3 and USB 2): open; start at both
// readouts in 8-bit and deep samples; exposures from 0 us to past the frame; gains;
// bandwidth and the precise frame rate; a region counted from the bottom edge and the full
// frame; realtime; depth and back; the thermometer; strobe; software trigger with a count,
// continuous and cancel; the sequencer's steps; external trigger; video mode again; an
// unknown mode; stop. Compared with the reviewed copies under golden/ (golden_trace.h says
// how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_f/golden_two_readouts.h"
#include "models/uncooled_f/model_1284.h"

namespace ostrel::models::uncooled_f {
namespace {

struct Record1284 {
  const char* file;
  size_t record;
  const char* model;
  const Row1284* row;
};

const Record1284 kRecords1284[] = {{"cpid1284_m1284", 934, "SIM-M1284", &RowCPid1284()},
                                   {"cpid1284_m1284_usb2", 935, "SIM-M1284-USB2", &RowCPid1284()}};

class Model1284GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid1284, Row1284>,
                                 public ::testing::WithParamInterface<Record1284> {
 protected:
  std::string Scenarios(const Record1284& r) {
    CPid1284& d = Open(r.record, r.model, *r.row);
    return uncooled_f::testing::TwoReadoutGoldenScenarios(d, *cam, {0, 10000, 99893, 2000000}, {0, 0, 3200, 1100});
  }
};

TEST_P(Model1284GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1284GoldenTraceTest, ::testing::ValuesIn(kRecords1284),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
