// Golden traces of CModel1213 per record (USB 3 and USB 2): open; start at the three
// resolutions in 8 bits and deep; exposures from 0 to 3600 s; gains; the speed levels
// and one past them; a region and the full frame; the black level; the depth there and
// back; software trigger mode, a count of 3 (nothing), the long single frame at 6 s,
// again while armed, and the short one after it; video mode; reload, flush, realtime;
// the fan; stop; close. Compared with the reviewed copies under golden/ (golden_trace.h
// says how to update them).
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
};
void PrintTo(const Record& r, std::ostream* out) { *out << r.file; }

const Record kRecords[] = {{"model1213_m1213", 732, "SIM-M1213"}, {"model1213_m1213_usb2", 733, "SIM-M1213-USB2"}};

class Model1213GoldenTraceTest : public ostrel::testing::DriverSimTest<CUncooled4640, Uncooled4640Row>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CUncooled4640& d = Open(r.record, r.model, kCModel1213);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 3);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 5000000, 3600000000u}, {0, 100, 200, 3000},
                                                 {0, 1, 2, 3, 4});
    d.WriteRoiRegisters(d.AlignRoi({10, 11, 100, 40}));
    g.Section("region {10, 11, 100, 40}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.SetBlackLevel(10);
    g.Section("black level 10");
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("software trigger 3");
    (void)d.SetExpoTime(6000000);
    g.Section("exposure 6 s");
    (void)d.SoftwareTrigger(1);
    g.Section("long single frame");
    (void)d.SoftwareTrigger(1);
    g.Section("long single frame while armed");
    (void)d.SetExpoTime(1000000);
    (void)d.SoftwareTrigger(1);
    g.Section("short single frame after it");
    (void)d.ReloadSensor();
    g.Section("reload");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(1);
    g.Section("video mode");
    (void)d.DdrFlush();
    g.Section("flush");
    (void)d.SetRealtime(1);
    g.Section("realtime 1");
    (void)d.SetFanSpeed(1);
    g.Section("fan 1");
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Model1213GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1213GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_b
