// Golden traces of cameras 1361 and 1363 per record (USB 3 and USB 2), on camera 1359's
// design scenario: open; start at each resolution in 8-bit and deep samples; exposures
// below and at the offset, 10 ms and past the frame; gains; bandwidth 93 %, 100 % and
// the precise frame rate; a region and the full frame; realtime; the still switch to the
// reduced readout and back (a raw still on the colour camera); skipping and binning;
// strobe delay and duration; software trigger with 3 frames, continuous and cancel; the
// sequencer's steps; external trigger; video mode again; the thermometer; stop. Compared
// with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/io_line_541a_golden_scenario.h"
#include "models/uncooled_e/model_1361.h"

namespace ostrel::models::uncooled_e {
namespace {

struct Record1361 {
  const char* file;
  size_t record;
  const char* model;
};

template <class Driver>
class Model1361GoldenTraceTest : public ostrel::testing::DriverSimTest<Driver, uncooled_d::Row1359>,
                                 public ::testing::WithParamInterface<Record1361> {
 protected:
  std::string Scenarios(const Record1361& r, const uncooled_d::Row1359& row) {
    Driver& d = this->Open(r.record, r.model, row);
    return uncooled_d::testing::IoLine541aScenario(d, *this->cam, 2);
  }
};

using Model1361GoldenTest = Model1361GoldenTraceTest<CPid1361>;
using Model1363GoldenTest = Model1361GoldenTraceTest<CPid1363>;

TEST_P(Model1361GoldenTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam(), RowCPid1361()));
}
TEST_P(Model1363GoldenTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam(), RowCPid1363()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1361GoldenTest,
                         ::testing::Values(Record1361{"cpid1361_m1361", 602, "SIM-M1361"},
                                           Record1361{"cpid1361_m1361_usb2", 603, "SIM-M1361-USB2"}),
                         [](const auto& info) { return std::string(info.param.file); });
INSTANTIATE_TEST_SUITE_P(Records, Model1363GoldenTest,
                         ::testing::Values(Record1361{"cpid1363_m1363", 604, "SIM-M1363"},
                                           Record1361{"cpid1363_m1363_usb2", 605, "SIM-M1363-USB2"}),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_e
