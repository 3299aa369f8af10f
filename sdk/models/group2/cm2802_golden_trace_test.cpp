// Golden traces of the 1600 x 1100 pair, per record (USB 3 and USB 2): open; start and
// stop in 8 bits and the deeper format; exposure in the short set-up and out of it, and
// gain; bandwidth 1, 50 and 100 %; a region and, on the mono model, two windows; the
// pixel-format switch there and back; start in trigger mode with a software trigger;
// stop; close. Compared with the reviewed copies under golden/.
#include <gtest/gtest.h>

#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/group2/cm2802_driver.h"
#include "models/common/golden_scenarios.h"

namespace ostrel::models::group2 {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Cm2802Row* row;
  uint8_t deep_format;
};

const Record kRecords[] = {
    {"cm2802_m1565", 64, "SIM-M1565", &kCM2802, 2},
    {"cm2802_m1565_usb2", 65, "SIM-M1565-USB2", &kCM2802, 2},
    {"cm2803_m1567", 66, "SIM-M1567", &kCM2803, 8},
    {"cm2803_m1567_usb2", 67, "SIM-M1567-USB2", &kCM2803, 8},
};

class Cm2802GoldenTraceTest : public testing::DriverSimTest<CM2802, Cm2802Row>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CM2802& d = Open(r.record, r.model, *r.row);
    GoldenSections g(*cam);
    g.Section("open");
    for (const uint8_t format : {uint8_t(0), r.deep_format}) {
      d.m_pixel_format = format;
      EXPECT_EQ(d.StartCamera(0), S_OK);
      (void)d.StartSensor();
      g.Section("start, format " + std::to_string(format));
      (void)d.StopCamera();
      g.Section("stop");
    }
    d.m_pixel_format = 0;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    (void)d.StartSensor();
    g.Skip();
    d.m_precise = 1800;
    (void)d.SetExpoTimeInternal(5);
    g.Section("exposure 5 us at precise 1800");
    (void)d.SetExpoTimeInternal(1000);
    g.Section("exposure 1000 us");
    (void)d.SetExpoGainInternal(1000);
    g.Section("gain 1000 %");
    for (const uint8_t percent : {1, 50, 100}) {
      d.m_bandwidth = percent;
      (void)d.SetBandwidth(percent, true);
      g.Section("bandwidth " + std::to_string(percent) + " %");
    }
    d.WriteRoiRegisters(d.AlignRoi({100, 200, 900, 700}));
    g.Section("region");
    if (r.row->roi_list) {
      const RoiRect rects[] = {{0, 0, 256, 64}, {512, 128, 768, 256}};
      (void)d.WriteRoiList(rects, {0, 0, 768, 256});
      g.Section("two windows");
    }
    d.WriteRoiRegisters({0, 0, 0, 0});
    g.Section("full frame");
    d.m_pixel_format = r.deep_format;
    d.SetPixelFormat(0);
    g.Section("format " + std::to_string(r.deep_format));
    d.m_pixel_format = 0;
    d.SetPixelFormat(r.deep_format);
    g.Section("format 0");
    RunTriggerTail(d, g, 0, "start in trigger mode");
    (void)d.StopCamera();
    g.Section("stop");
    driver.reset();
    g.Section("close");
    return g.Text();
  }
};

TEST_P(Cm2802GoldenTraceTest, MatchesItsReviewedTrace) {
  testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2802GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         GoldenFileName<Record>);

}  // namespace
}  // namespace ostrel::models::group2
