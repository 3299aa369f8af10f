// Golden traces of CM2901, per record (USB 3 and USB 2): open; start and stop at each
// resolution in 8 bits and deep; exposure and gain; bandwidth 1, 50 and 100 %; a region
// and the full frame; the still switch on and off; start in trigger mode with a
// software trigger; the cooler; stop; close. Compared with the reviewed copies under
// golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/group3/cm2901_driver.h"

namespace ostrel::models::group3 {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};

const Record kRecords[] = {{"cm2901_m15b8", 100, "SIM-M15B8"},
                           {"cm2901_m15b8_usb2", 101, "SIM-M15B8-USB2"}};

class Cm2901GoldenTraceTest : public testing::DriverSimTest<Cm2901Driver, Cm2901Row>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    Cm2901Driver& d = Open(r.record, r.model, kCM2901);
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
    d.m_precise = 444;
    (void)d.SetExpoTimeInternal(10000);
    section("exposure 10000 us at precise 444");
    (void)d.SetExpoGainInternal(1000);
    section("gain 1000 %");
    d.SetHighBitDepth(true);
    section("deep samples");
    d.SetHighBitDepth(false);
    section("8-bit samples");
    for (const uint8_t percent : {1, 50, 100}) {
      d.m_bandwidth = percent;
      (void)d.SetBandwidth(percent, true);
      section("bandwidth " + std::to_string(percent) + " %");
    }
    d.WriteRoiRegisters(d.AlignRoi({3830, 10, 3840, 20}));
    section("region");
    d.WriteRoiRegisters({0, 0, 0, 0});
    section("full frame");
    (void)d.SwitchStill(1, 1, 0);
    section("still, resolution 1");
    (void)d.SwitchStill(0, 0, 0);
    section("still off");
    (void)d.SetTECTarget(-100);
    (void)d.SetTecEnable(1);
    section("cooler on, target -10.0");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    section("temperature");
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

TEST_P(Cm2901GoldenTraceTest, MatchesItsReviewedTrace) {
  testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2901GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) {
                           return std::string(info.param.file);
                         });

}  // namespace
}  // namespace ostrel::models::group3
