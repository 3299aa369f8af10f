// Golden traces of the 0x3010 cameras per model and record (USB 3 and USB 2): open (Ua32
// with the identification); start at both indexes at 8 bits and deep (Ua09 with the
// identification); exposures from 0 to past the frame; gains; the speed levels and one
// past them; the depth there and back; the still switch to index 1 and back; Ua32's
// software trigger and mode switch; stop. Compared with the reviewed copies under
// golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_a/chip_3010.h"

namespace ostrel::models::uncooled_a {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row3010* row;
};

const Record kRecords[] = {
    {"ua09_m3723", 291, "SIM-M3723", &kUa09},
    {"ua09_m3723_usb2", 292, "SIM-M3723-USB2", &kUa09},
    {"ua32_m400c", 424, "SIM-M400C", &kUa32},
    {"ua32_m400c_usb2", 425, "SIM-M400C-USB2", &kUa32},
};

class Chip3010GoldenTraceTest : public ostrel::testing::DriverSimTest<CUa3010, Row3010>,
                                public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CUa3010& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 3, 2643, 2645, 10000, 10000000}, {100, 200, 1500},
                                                 {0, 1, 2, 5});
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    (void)d.SoftwareTrigger(3);
    g.Section("software trigger 3");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("trigger mode");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    g.Section("video mode");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Chip3010GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Chip3010GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
