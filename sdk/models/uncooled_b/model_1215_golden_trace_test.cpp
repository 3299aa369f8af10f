// Golden traces of CModel1215 per record (USB 3 and USB 2): open; start at the three
// resolutions in 8 bits and deep; exposures from 0 to 1000 s; gains; the speed levels
// and one past them; a region and the full frame; the black level; the depth there and
// back; software trigger mode, a count of 3, the long single frame at 6 s, the footer
// register and end list after its frame, and the short one after it; video mode; the
// fan, realtime and flush; stop; close. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_b/uncooled_4640.h"

namespace ostrel::models::uncooled_b {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.file; }

const Record kRecords[] = {{"model1215_m1215", 726, "SIM-M1215"},
                           {"model1215_m1215_usb2", 727, "SIM-M1215-USB2"}};

class Model1215GoldenTraceTest : public ostrel::testing::DriverSimTest<CUncooled4640, Uncooled4640Row>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CUncooled4640& d = Open(r.record, r.model, kCModel1215);
    group2::GoldenSections g(*cam);
    cooled_a::testing::Uncooled4640Sections(d, g, [&] {
      // What the frame read does after the long frame arrived.
      std::vector<uint8_t> rows(size_t(4640) * 21);
      PlbFrame frame;
      frame.data = rows.data();
      cooled_a::A7Caller c = d.caller();
      (void)cooled_a::DataProcess_PSV(c, frame, 4640);
      g.Section("after the long frame: footer register and end list");
    });
    (void)d.SetRealtime(1);
    g.Section("realtime 1");
    (void)d.DdrFlush();
    g.Section("flush");
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Model1215GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1215GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
