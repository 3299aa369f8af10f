// Golden traces of cameras 1359 and 135B per record (USB 3 and USB 2): open; start at
// each resolution in 8-bit and deep samples; exposures below and at the offset, 10 ms and
// past the frame; gains; bandwidth 93 %, 100 % and the precise frame rate; a region and
// the full frame; realtime; the still switch to each binned resolution and back (a raw
// still on the colour model); skipping and binning (mono); strobe delay and duration;
// software trigger with 3 frames, continuous and cancel; the sequencer's steps; external
// trigger; video mode again; the thermometer; stop. Compared with the reviewed copies
// under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/io_line_541a_golden_scenario.h"
#include "models/uncooled_d/model_1359.h"

namespace ostrel::models::uncooled_d {
namespace {

struct Record {
  const char* file;
  bool colour;
  size_t record;
  const char* model;
};

const Record kRecords[] = {{"cpid1359_m1359", false, 526, "SIM-M1359"},
                           {"cpid1359_m1359_usb2", false, 527, "SIM-M1359-USB2"},
                           {"cpid1359_m135b", true, 530, "SIM-M135B"},
                           {"cpid1359_m135b_usb2", true, 531, "SIM-M135B-USB2"}};

class Model1359GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid1359, Row1359>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CPid1359& d = Open(r.record, r.model, r.colour ? RowCPid135B() : RowCPid1359());
    return testing::IoLine541aScenario(d, *cam);
  }
};

TEST_P(Model1359GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1359GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
