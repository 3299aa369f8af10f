// Golden traces of cameras 122F and 1231 per record (USB 3 and USB 2): open; start at both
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
#include "models/uncooled_f/model_122f.h"

namespace ostrel::models::uncooled_f {
namespace {

struct Record122F {
  const char* file;
  size_t record;
  const char* model;
  const Row122F* row;
};

const Record122F kRecords122F[] = {{"cpid122f_m122f", 946, "SIM-M122F", &RowCPid122F()},
                                   {"cpid122f_m122f_usb2", 947, "SIM-M122F-USB2", &RowCPid122F()},
                                   {"cpid1231_m1231", 948, "SIM-M1231", &RowCPid1231()},
                                   {"cpid1231_m1231_usb2", 949, "SIM-M1231-USB2", &RowCPid1231()}};

class Model122FGoldenTraceTest : public ostrel::testing::DriverSimTest<CPid122F, Row122F>,
                                 public ::testing::WithParamInterface<Record122F> {
 protected:
  std::string Scenarios(const Record122F& r) {
    CPid122F& d = Open(r.record, r.model, *r.row);
    return uncooled_f::testing::TwoReadoutGoldenScenarios(d, *cam, {0, 10000, 99783, 2000000}, {0, 0, 6464, 4000});
  }
};

TEST_P(Model122FGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model122FGoldenTraceTest, ::testing::ValuesIn(kRecords122F),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_f
