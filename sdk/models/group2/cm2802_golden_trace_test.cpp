// Golden traces of the 1600 x 1100 pair, per record (USB 3 and USB 2): open; start and
// stop in 8 bits and the deeper format; exposure in the short set-up and out of it, and
// gain; bandwidth 1, 50 and 100 %; a region and, on the mono model, two windows; the
// pixel-format switch there and back; start in trigger mode with a software trigger;
// stop; close. Compared with the reviewed copies under golden/.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/group2/cm2802_driver.h"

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
    std::ostringstream out;
    size_t mark = 0;
    const auto section = [&](const std::string& name) {
      out << "# " << name << '\n' << testing::RenderGolden(cam->trace().Since(mark));
      mark = cam->trace().Mark();
    };
    section("open");
    for (const uint8_t format : {uint8_t(0), r.deep_format}) {
      d.m_pixel_format = format;
      EXPECT_EQ(d.StartCamera(0), S_OK);
      (void)d.StartSensor();
      section("start, format " + std::to_string(format));
      (void)d.StopCamera();
      section("stop");
    }
    d.m_pixel_format = 0;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    (void)d.StartSensor();
    mark = cam->trace().Mark();
    d.m_precise = 1800;
    (void)d.SetExpoTimeInternal(5);
    section("exposure 5 us at precise 1800");
    (void)d.SetExpoTimeInternal(1000);
    section("exposure 1000 us");
    (void)d.SetExpoGainInternal(1000);
    section("gain 1000 %");
    for (const uint8_t percent : {1, 50, 100}) {
      d.m_bandwidth = percent;
      (void)d.SetBandwidth(percent, true);
      section("bandwidth " + std::to_string(percent) + " %");
    }
    d.WriteRoiRegisters(d.AlignRoi({100, 200, 900, 700}));
    section("region");
    if (r.row->roi_list) {
      const RoiRect rects[] = {{0, 0, 256, 64}, {512, 128, 768, 256}};
      (void)d.WriteRoiList(rects, {0, 0, 768, 256});
      section("two windows");
    }
    d.WriteRoiRegisters({0, 0, 0, 0});
    section("full frame");
    d.m_pixel_format = r.deep_format;
    d.SetPixelFormat(0);
    section("format " + std::to_string(r.deep_format));
    d.m_pixel_format = 0;
    d.SetPixelFormat(r.deep_format);
    section("format 0");
    (void)d.StopCamera();
    section("stop");
    d.m_trigger_mode = 1;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    (void)d.StartSensor();
    section("start in trigger mode");
    (void)d.SoftwareTrigger(3);
    section("software trigger 3");
    (void)d.StopCamera();
    section("stop");
    driver.reset();
    section("close");
    return out.str();
  }
};

TEST_P(Cm2802GoldenTraceTest, MatchesItsReviewedTrace) {
  testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2802GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::group2
