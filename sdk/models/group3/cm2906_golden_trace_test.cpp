// Golden traces of CM2906 on its USB 3 and USB 2 records: open; start at each resolution
// with the link trained; exposure; speed; a region; pixel formats across the bit classes
// (12-bit, 11-bit, both dual-gain formats, back to 8-bit); HDR coefficients and gain pair; global
// reset; sequencer; software trigger mode with its priming frame, a count of 3, the loop
// and the cancel; denoise and unsharp mask; cooler, fan and heater; stop and close. Compared with
// the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "catalogue/model_pixel_format.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/group3/cm2906_driver.h"
#include "models/group3/cooled_golden_scenarios.h"

namespace ostrel::models::group3 {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};

const Record kRecords[] = {{"cm2906_m1527", 112, "SIM-M1527"}, {"cm2906_m1527_usb2", 113, "SIM-M1527-USB2"}};

class Cm2906GoldenTraceTest : public ostrel::testing::DriverSimTest<Cm2906Driver, Cm2906Row>,
                              public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    Cm2906Driver& d = Open(r.record, r.model, kCM2906);
    group2::GoldenSections g(*cam);
    g.Section("open");
    d.PutPixelFormat(RAW8, false);
    for (uint8_t index : {uint8_t(0), uint8_t(1)}) {
      (void)d.StartCamera(index);
      d.WriteRoiRegisters({0, 0, 0, 0});
      (void)d.StartSensor();
      g.Section("start, resolution " + std::to_string(index));
    }
    (void)d.SetExpoTime(10000);
    g.Section("exposure 10000 us");
    (void)d.SetSpeed(1, true);
    g.Section("speed 1");
    d.WriteRoiRegisters(d.AlignRoi({100, 200, 200, 210}));
    g.Section("region");
    // The two dual-gain formats the camera offers beyond its record's flag word.
    d.m_supported[HDR11HL] = d.m_supported[HDR12HL] = 1;
    for (uint8_t format : {RAW12, RAW11, HDR12HL, HDR11HL, RAW8}) {
      d.PutPixelFormat(format, true);
      g.Section(std::string("format ") + std::to_string(format));
    }
    (void)d.SetHdrKb(100, 10);
    (void)d.SetHdrGain(300, 800);
    g.Section("HDR K 100, B 10, gains 300 and 800");
    d.PutPixelFormat(RAW12, true);
    d.m_global_reset = 1;
    (void)d.SetGlobalReset(1);
    g.Section("global reset on, 12-bit");
    d.m_global_reset = 0;
    (void)d.SetGlobalReset(0);
    g.Section("global reset off");
    testing::SequencerSection(d, g);
    testing::TriggerSections(d, g);
    (void)d.SetDenoise(40);
    (void)d.SetSharpen(90);
    g.Section("denoise 40, unsharp mask 90");
    testing::CoolerStopAndClose(d, g, 0, 2, [this] { driver.reset(); });
    return g.Text();
  }
};

TEST_P(Cm2906GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Cm2906GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const ::testing::TestParamInfo<Record>& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::group3
