// Golden traces of camera 1522 per record (USB 3 and USB 2): open; start at each
// resolution in 8-bit and deep samples; exposures below and from the 14 us offset and
// past the frame; gains; bandwidth and the precise frame rate; a region and the full
// frame; realtime; RAW12PACK and back; the still switch to each binned resolution and
// back; strobe delay and duration; software trigger with a count, continuous and cancel;
// external trigger; the sequencer's steps; video mode again; the thermometer; stop.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_c/model_1522_golden_scenario.h"

namespace ostrel::models::uncooled_c {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};

const Record kRecords[] = {{"model1522_m1522", 476, "SIM-M1522"}, {"model1522_m1522_usb2", 477, "SIM-M1522-USB2"}};

class Model1522GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel1522, Row1522>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CModel1522& d = Open(r.record, r.model, kCModel1522);
    group2::GoldenSections g(*cam);
    testing::GoldenScenario1522(d, g);
    return g.Text();
  }
};

TEST_P(Model1522GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1522GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
