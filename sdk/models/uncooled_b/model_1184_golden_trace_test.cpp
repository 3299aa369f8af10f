// Golden traces of CModel1184 and CModel1182 per record (USB 3 and USB 2): open; start
// at the three resolutions in 8 bits and deep; exposures from 0 to 1000 s; gains; the
// speed levels and one past them; a region and the full frame; the black level; the
// depth there and back; software trigger mode, a count of 3, the long single frame at
// 6 s and the short one after it; video mode; the fan; stop; close. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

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
  const Uncooled4640Row* row;
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.file; }

const Record kRecords[] = {{"model1184_m1184", 724, "SIM-M1184", &kCModel1184},
                           {"model1184_m1184_usb2", 725, "SIM-M1184-USB2", &kCModel1184},
                           {"model1184_m1182", 730, "SIM-M1182", &kCModel1182},
                           {"model1184_m1182_usb2", 731, "SIM-M1182-USB2", &kCModel1182}};

class Model1184GoldenTraceTest : public ostrel::testing::DriverSimTest<CUncooled4640, Uncooled4640Row>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CUncooled4640& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::Uncooled4640Sections(d, g, [] {});
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Model1184GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1184GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
