// Golden traces of camera 1511 per record (USB 3 and USB 2): open; start in 8 bits and
// deep; the short exposures, their restore and longer ones; gains; bandwidth and the
// precise frame rate; a region, two windows and the empty list; HDR12HL, RAW12 and RAW8;
// low power; self-trigger mode, a window there and the self-trigger record; strobe;
// software trigger with a count, continuous and cancel; the sequencer's steps; video
// mode again; the thermometer; stop.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_c/model_1511.h"

namespace ostrel::models::uncooled_c {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};

const Record kRecords[] = {{"model1511_m1511", 464, "SIM-M1511"}, {"model1511_m1511_usb2", 465, "SIM-M1511-USB2"}};

class Model1511GoldenTraceTest : public ostrel::testing::DriverSimTest<CModel1511, Row150F>,
                                 public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CModel1511& d = Open(r.record, r.model, kCModel1511);
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, 1);
    (void)d.SetBandwidth(100, false);
    (void)d.SetPrecise(300);
    g.Section("bandwidth 100 %, precise 300");
    cooled_a::testing::ExposureGainSpeedSections(d, g, {3, 1, 100, 10000, 2000000}, {100, 200, 5000}, {});
    (void)d.SetBandwidth(80, true);
    g.Section("bandwidth 80 %");
    (void)d.SetBandwidth(100, true);
    g.Section("bandwidth 100 %");
    d.WriteRoiRegisters(d.AlignRoi({10, 10, 20, 20}));
    g.Section("region {10, 10, 20, 20}");
    const RoiRect two[] = {{0, 0, 800, 200}, {800, 0, 1600, 200}};
    RoiRect bounding{};
    (void)d.CheckRoiList(&bounding, two, 2);
    d.WriteRoiListRegisters(two, 2, bounding);
    g.Section("two windows in a row");
    d.WriteRoiListRegisters(nullptr, 0, {});
    g.Section("empty window list: full frame");
    for (const uint8_t format : {uint8_t(17), uint8_t(2), uint8_t(0)}) {
      d.m_pixel_format = format;
      d.SetPixelFormat(format);
      g.Section("pixel format " + std::to_string(format));
    }
    (void)d.SetLowPower(1);
    g.Section("low power on");
    (void)d.SetLowPower(0);
    g.Section("low power off");
    d.m_trigger_mode = 4;
    d.SetTriggerMode(0);
    g.Section("self-trigger mode");
    d.WriteRoiRegisters({0, 0, 800, 600});
    g.Section("region {0, 0, 800, 600} in self-trigger mode");
    const uint32_t v[7] = {96, 96, 224, 112, 100, 200, 10000};
    const uint16_t tail[3] = {200, 5, 6};
    uint8_t record[34] = {};
    std::memcpy(record, v, sizeof v);
    std::memcpy(record + 28, tail, sizeof tail);
    (void)d.SetSelfTrigger(record);
    g.Section("self-trigger record");
    d.WriteRoiRegisters({});
    (void)d.SetStrobeDelayTime(100);
    (void)d.SetStrobeDuration(1000000);
    g.Section("full frame, strobe delay 100 us, duration past the frame");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(4);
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
    int16_t tenths = 0;
    (void)d.GetTemperature(&tenths);
    g.Section("temperature");
    (void)d.StopCamera();
    g.Section("stop");
    return g.Text();
  }
};

TEST_P(Model1511GoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model1511GoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_c
