// Golden traces of camera 12A3 per record (USB 3 and USB 2): open; start in 8 bits and
// deep; exposures from below the offset to past the frame; gains; bandwidth and the
// precise frame rate; a region and the full frame; realtime; the depth there and back;
// black level; strobe delay and duration; software trigger with a count, continuous and
// cancel; external trigger; the sequencer's steps; video mode again; a start in trigger
// mode; stop. Compared with the reviewed copies under golden/ (golden_trace.h says how
// to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_d/model_12a3.h"

namespace ostrel::models::uncooled_d {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};

const Record kRecords[] = {{"cpid12a3_m12a3", 556, "SIM-M12A3"}, {"cpid12a3_m12a3_usb2", 557, "SIM-M12A3-USB2"}};

class Model12A3GoldenTraceTest : public ostrel::testing::DriverSimTest<CPid12A3, Row12A3>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CPid12A3& d = Open(r.record, r.model, RowCPid12A3());
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 1);
    (void)d.SetBandwidth(100, false);
    (void)d.SetPrecise(300);
    g.Section("bandwidth 100 %, precise 300");
    cooled_a::testing::ExposureGainSpeedSections(d, g, {3, 14, 10000, 1000000}, {100, 200, 4800}, {});
    (void)d.SetBandwidth(50, true);
    g.Section("bandwidth 50 %");
    (void)d.SetBandwidth(100, true);
    g.Section("bandwidth 100 %");
    d.WriteRoiRegisters(d.AlignRoi({10, 10, 20, 20}));
    g.Section("region {10, 10, 20, 20}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    (void)d.SetRealtime(0);
    g.Section("realtime off");
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    (void)d.SetBlackLevel(16);
    g.Section("black level 16, deep");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
    (void)d.SetBlackLevel(16);
    g.Section("black level 16");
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
    (void)d.SetSequencerGain(1, 200);
    g.Section("sequencer on, step 1 20000 us at 200 %");
    (void)d.SetSequencerMode(0);
    g.Section("sequencer off");
    d.m_trigger_mode = 2;
    d.m_trigger_source = 0;
    d.SetTriggerMode(1);
    g.Section("external trigger mode");
    (void)d.StartSensor();
    g.Section("start in external trigger mode");
    d.m_trigger_mode = 0;
    d.SetTriggerMode(2);
    g.Section("video mode");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Model12A3GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model12A3GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
