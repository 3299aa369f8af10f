// Golden traces of cameras 134D and 134F per record (USB 3 and USB 2): open; start at
// each resolution in 8-bit and deep samples; exposures below and at the offset, 10 ms and
// past the frame; gains; bandwidth 93 %, 100 % and the precise frame rate; a region and
// the full frame; realtime; the still switch to each reduced resolution and back (a raw
// still on the colour camera); skipping and binning; strobe delay and duration; software
// trigger with 3 frames, continuous and cancel; the sequencer's steps; external trigger;
// video mode again; the thermometer; stop. Compared with the reviewed copies under
// golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/io_line_541a_golden_scenario.h"
#include "models/uncooled_d/model_134d.h"

namespace ostrel::models::uncooled_d {
namespace {

struct Record134D {
  const char* file;
  size_t record;
  const char* model;
};

template <class Driver>
class Model134GoldenTraceTest : public ostrel::testing::DriverSimTest<Driver, Row1359>,
                                public ::testing::WithParamInterface<Record134D> {
 protected:
  std::string Scenarios(const Record134D& r, const Row1359& row) {
    Driver& d = this->Open(r.record, r.model, row);
    return testing::IoLine541aScenario(d, *this->cam);
  }
};

using Model134DGoldenTraceTest = Model134GoldenTraceTest<CPid134D>;
using Model134FGoldenTraceTest = Model134GoldenTraceTest<CPid134F>;

TEST_P(Model134DGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam(), RowCPid134D()));
}
TEST_P(Model134FGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam(), RowCPid134F()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model134DGoldenTraceTest,
                         ::testing::Values(Record134D{"cpid134d_m134d", 564, "SIM-M134D"},
                                           Record134D{"cpid134d_m134d_usb2", 565, "SIM-M134D-USB2"}),
                         [](const auto& info) { return std::string(info.param.file); });
INSTANTIATE_TEST_SUITE_P(Records, Model134FGoldenTraceTest,
                         ::testing::Values(Record134D{"cpid134f_m134f", 566, "SIM-M134F"},
                                           Record134D{"cpid134f_m134f_usb2", 567, "SIM-M134F-USB2"}),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
