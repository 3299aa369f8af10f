// Golden traces of the 3840 x 2160 pair, per record (USB 3 and USB 2): open; start and
// stop at each resolution in 8 bits and deep; exposure and gain; bandwidth 1, 50 and
// 100 %; a region; start in trigger mode with a software trigger; stop; close. Compared
// with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/group2/cm2807_driver.h"

namespace ostrel::models::group2 {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Cm2807Row* row;
};

const Record kRecords[] = {
    {"cm2807_m15ae", 74, "SIM-M15AE", &kCM2807},
    {"cm2807_m15ae_usb2", 75, "SIM-M15AE-USB2", &kCM2807},
    {"cm2808_m15b0", 76, "SIM-M15B0", &kCM2808},
    {"cm2808_m15b0_usb2", 77, "SIM-M15B0-USB2", &kCM2808},
};

class Cm2807GoldenTraceTest : public testing::DriverSimTest<Cm2807Driver, Cm2807Row>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    Cm2807Driver& d = Open(r.record, r.model, *r.row);
    std::ostringstream out;
    size_t mark = 0;
    const auto section = [&](const std::string& name) {
      out << "# " << name << '\n' << testing::RenderGolden(cam->trace().Since(mark));
      mark = cam->trace().Mark();
    };
    section("open");
    for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
      d.m_pixel_format = format;
      for (uint8_t index = 0; index < 2; ++index) {
        const std::string what =
            "resolution " + std::to_string(index) + (format == 0 ? ", 8 bits" : ", 12 bits");
        EXPECT_EQ(d.StartCamera(index), S_OK) << what;
        (void)d.StartSensor();
        section("start, " + what);
        (void)d.StopCamera();
        section("stop");
      }
    }
    d.m_pixel_format = 0;
    EXPECT_EQ(d.StartCamera(0), S_OK);
    (void)d.StartSensor();
    mark = cam->trace().Mark();
    d.m_precise = 300;
    (void)d.SetExpoTimeInternal(10000);
    section("exposure 10000 us at precise 300");
    (void)d.SetExpoGainInternal(200);
    section("gain 200 %");
    d.SetHighBitDepth(true);
    section("deep samples");
    d.SetHighBitDepth(false);
    section("8-bit samples");
    for (const uint8_t percent : {1, 50, 100}) {
      d.m_bandwidth = percent;
      (void)d.SetBandwidth(percent, true);
      section("bandwidth " + std::to_string(percent) + " %");
    }
    d.WriteRoiRegisters(d.AlignRoi({100, 200, 1380, 1000}));
    section("region");
    d.WriteRoiRegisters({0, 0, 0, 0});
    section("full frame");
    (void)d.StopCamera();
    section("stop");
    d.m_trigger_mode = 1;
    EXPECT_EQ(d.StartCamera(1), S_OK);
    (void)d.StartSensor();
    section("start in trigger mode, resolution 1");
    (void)d.SoftwareTrigger(3);
    section("software trigger 3");
    (void)d.StopCamera();
    section("stop");
    driver.reset();
    section("close");
    return out.str();
  }
};

TEST_P(Cm2807GoldenTraceTest, MatchesItsReviewedTrace) {
  testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2807GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) {
                           return std::string(info.param.file);
                         });

}  // namespace
}  // namespace ostrel::models::group2
