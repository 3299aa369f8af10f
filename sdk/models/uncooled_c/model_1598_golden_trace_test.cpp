// Golden traces of cameras 1598, 1371 and 14D7 per record: open; start in 8 bits and
// deep; exposures from below the offset to past the frame; gains; bandwidth and the
// precise frame rate; a region and the full sensor; realtime; the depth (1371, 14D7) or
// format (1598) switch there and back; strobe delay and duration; software trigger with
// a count, continuous and cancel; external trigger; the sequencer's steps; video mode
// again; stop. Compared with the reviewed copies under golden/ (golden_trace.h says how
// to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_c/model_1598.h"

namespace ostrel::models::uncooled_c {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
  const Row1598* row;
};

const Record kRecords[] = {{"model1598_m1598", 486, "SIM-M1598", &kRow1598},
                           {"model1598_m1598_usb2", 487, "SIM-M1598-USB2", &kRow1598},
                           {"model1598_m1371", 778, "SIM-M1371", &kRow1371},
                           {"model1598_m1371_b", 779, "SIM-M1371", &kRow1371},
                           {"model1598_m1371_usb2", 780, "SIM-M1371-USB2", &kRow1371},
                           {"model1598_m1371_b_usb2", 781, "SIM-M1371-USB2", &kRow1371},
                           {"model1598_m14d7", 782, "SIM-M14D7", &kRow14D7},
                           {"model1598_m14d7_usb2", 783, "SIM-M14D7-USB2", &kRow14D7}};

class Model1598GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel1598, Row1598>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  // The depth switch of the row: 1598 by pixel format, the others by depth.
  static void Depth(CModel1598& d, bool deep) {
    d.m_pixel_format = deep ? 2 : 0;
    if (d.row().ring == Ring1598Form::kByFormat) {
      d.SetPixelFormat(d.m_pixel_format);
    } else {
      d.SetHighBitDepth(deep);
    }
  }
  std::string Scenarios(const Record& r) {
    CModel1598& d = Open(r.record, r.model, *r.row);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 1);
    (void)d.SetBandwidth(100, false);
    (void)d.SetPrecise(300);
    g.Section("bandwidth 100 %, precise 300");
    cooled_a::testing::ExposureGainSpeedSections(d, g, {3, 14, 42, 10000, 1000000}, {100, 200, 4800}, {});
    (void)d.SetBandwidth(50, true);
    g.Section("bandwidth 50 %");
    (void)d.SetBandwidth(100, true);
    g.Section("bandwidth 100 %");
    d.WriteRoiRegisters(d.AlignRoi({100, 0, 1920, 1200}));
    g.Section("region {100, 0, 1920, 1200}");
    d.WriteRoiRegisters({});
    g.Section("full sensor");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    (void)d.SetRealtime(0);
    g.Section("realtime off");
    Depth(d, true);
    g.Section("deep samples");
    Depth(d, false);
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
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Model1598GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1598GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
