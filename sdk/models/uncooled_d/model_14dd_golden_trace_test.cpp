// Golden traces of the 1920 x 1080 family per record (14DD, 14DB on USB 3 and 2): open;
// start at both resolutions in 8 bits and deep; bandwidth and the precise frame rate;
// exposures from 0 to a stretched 10 s line; gains; a region and the full frame; realtime;
// the depth there and back; strobe delay and duration; software trigger with a count,
// continuous and cancel; external trigger; the sequencer's steps; video mode again; the
// still switch to the binned row and back; a start in trigger mode; stop. Compared with the
// reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_d/model_14dd.h"

namespace ostrel::models::uncooled_d {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row14DD* row;
};

const Record kRecords[] = {{"model14dd_m14dd", 552, "SIM-M14DD", &kCUd15},
                           {"model14dd_m14dd_usb2", 553, "SIM-M14DD-USB2", &kCUd15},
                           {"model14dd_m14db", 554, "SIM-M14DB", &kCUd16},
                           {"model14dd_m14db_usb2", 555, "SIM-M14DB-USB2", &kCUd16}};

class Model14DDGoldenTraceTest : public ostrel::testing::DriverSimTest<CPid14DD, Row14DD>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CPid14DD& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 2);
    (void)d.SetBandwidth(100, false);
    (void)d.SetPrecise(300);
    g.Section("bandwidth 100 %, precise 300");
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 1000, 100000, 10000000}, {0, 100, 5000, 15000}, {});
    (void)d.SetBandwidth(50, true);
    g.Section("bandwidth 50 %");
    (void)d.SetBandwidth(100, true);
    g.Section("bandwidth 100 %");
    d.WriteRoiRegisters(d.AlignRoi({10, 5, 300, 40}));
    g.Section("region {10, 5, 300, 40}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    (void)d.SetRealtime(0);
    g.Section("realtime off");
    d.m_pixel_format = 2;
    d.SetHighBitDepth(true);
    g.Section("deep samples");
    d.m_pixel_format = 0;
    d.SetHighBitDepth(false);
    g.Section("8-bit samples");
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
    d.m_trigger_mode = 0;
    d.SetTriggerMode(2);
    g.Section("video mode");
    (void)d.SwitchStill(1, 1, 0);
    (void)d.SwitchStill(0, 0, 0);
    g.Section("still at the binned row and back");
    (void)d.StopCamera();
    g.Section("stop");
    d.m_trigger_mode = 1;
    (void)d.StartCamera(0);
    (void)d.StartSensor();
    g.Section("start in software trigger mode");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Model14DDGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model14DDGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_d
