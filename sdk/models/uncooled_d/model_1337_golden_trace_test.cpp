// Golden traces of camera 1337 per record (USB 3 and USB 2): open; start at both
// resolutions in 8-bit and deep samples; exposures of 1 us, 10 ms and past the frame;
// gains; speed levels 0, 2 and 5; conversion gain; low noise on; a region and the full
// frame; realtime; strobe delay and duration; software trigger with 3 frames, continuous
// and cancel; the sequencer's steps; external trigger; video mode again; the thermometer;
// stop. Compared with the reviewed copies under golden/ (golden_trace.h says how to
// update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_d/model_1337.h"

namespace ostrel::models::uncooled_d {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};

const Record kRecords[] = {{"cpid1337_m1337", 534, "SIM-M1337"}, {"cpid1337_m1337_usb2", 535, "SIM-M1337-USB2"}};

class Model1337GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid1337, Row1337>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CPid1337& d = Open(r.record, r.model, RowCPid1337());
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {1, 10000, 100000}, {100, 500}, {0, 2, 5});
    (void)d.SetConversionGain(1);
    g.Section("conversion gain high");
    d.m_device_open = 1;
    (void)d.SetLowNoise(true);
    g.Section("low noise on");
    d.WriteRoiRegisters(d.AlignRoi({64, 8, 576, 520}));
    g.Section("region {64, 8, 576, 520}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    (void)d.SetRealtime(0);
    g.Section("realtime off");
    (void)d.SetStrobeDelayTime(100);
    g.Section("strobe delay 100 us");
    (void)d.SetStrobeDuration(1000);
    g.Section("strobe duration 1000 us");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(3);
    g.Section("3 frames");
    (void)d.SoftwareTrigger(0xFFFF);
    g.Section("continuous");
    (void)d.SoftwareTrigger(0);
    g.Section("cancel");
    (void)d.SetSequencerMode(2);
    (void)d.SetSequencerExpoTime(1, 20000);
    (void)d.SetSequencerGain(1, 500);
    g.Section("sequencer on, step 1 20000 us at 500 %");
    (void)d.SetSequencerMode(0);
    g.Section("sequencer off");
    d.m_trigger_mode = 2;
    d.m_trigger_source = 0;
    d.SetTriggerMode(1);
    g.Section("external trigger mode");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(2);
    g.Section("video mode");
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Model1337GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1337GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
