// Golden traces of the I/O-line cameras on the 0x541A sensors (Ua16, Ua22, Ua26) per
// record (USB 3 and USB 2): open; start at every resolution at 8 bits and deep; exposures
// from 0 to past the frame; gains; the bandwidth and the precise frame rate; a region and
// the full frame; bin/skip; realtime; the FPGA version query; the depth there and back;
// the still switch and back; software trigger with a count, continuous and re-arm;
// external trigger; the sequencer's steps; video mode again; the thermometer; stop.
// Compared with the reviewed copies under golden/ (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_a/io_line_541a.h"

namespace ostrel::models::uncooled_a {
namespace {

struct Record {
  const char* file;
  const Row541a* row;
  size_t record;
  const char* model;
};

const Record kRecords[] = {
    {"ua16_m14b2", &kUa16, 305, "SIM-M14B2"}, {"ua16_m14b2_usb2", &kUa16, 306, "SIM-M14B2-USB2"},
    {"ua22_m14b6", &kUa22, 316, "SIM-M14B6"}, {"ua22_m14b6_usb2", &kUa22, 317, "SIM-M14B6-USB2"},
    {"ua26_m14ba", &kUa26, 324, "SIM-M14BA"}, {"ua26_m14ba_usb2", &kUa26, 325, "SIM-M14BA-USB2"},
};

class IoLine541aGoldenTraceTest : public ostrel::testing::DriverSimTest<CUa541a, Row541a>,
                                  public ::testing::WithParamInterface<Record> {
 protected:
  std::string Scenarios(const Record& r) {
    CUa541a& d = Open(r.record, r.model, *r.row);
    d.m_skip = 0;
    group2::GoldenSections g(*cam);
    cooled_a::testing::OpenAndStartSections(d, g, r.row->resolutions);
    cooled_a::testing::ExposureGainSpeedSections(d, g, {0, 3, 10000, 2000000}, {100, 200, 5000}, {});
    (void)d.SetBandwidth(50, false);
    g.Section("bandwidth 50 %");
    (void)d.SetBandwidth(100, false);
    g.Section("bandwidth 100 %");
    (void)d.SetPrecise(100);
    g.Section("precise 100");
    d.WriteRoiRegisters(d.AlignRoi({32, 16, 544, 528}));
    g.Section("region {32, 16, 544, 528}");
    d.WriteRoiRegisters({});
    g.Section("full frame");
    (void)d.SetRealtime(1);
    g.Section("realtime on");
    (void)d.SetRealtime(0);
    g.Section("realtime off");
    uint16_t version = 0;
    (void)d.ReadFpgaVersion(&version);
    g.Section("FPGA version");
    cooled_a::testing::DepthAndStillSections(d, g, 1);
    (void)d.SwitchStill(1, 1, 0);
    d.m_skip = 1;
    (void)d.SetBinSkipMode(1);
    g.Section("still switch to resolution 1, then skipping");
    d.m_skip = 0;
    (void)d.SetBinSkipMode(0);
    (void)d.SwitchStill(0, 0, 0);
    g.Section("binning, back to resolution 0");
    d.m_trigger_mode = 1;
    d.SetTriggerMode(0);
    g.Section("software trigger mode");
    (void)d.SoftwareTrigger(5);
    g.Section("5 frames");
    (void)d.SoftwareTrigger(0xFFFF);
    g.Section("continuous");
    (void)d.SoftwareTrigger(0);
    g.Section("re-arm");
    (void)d.SetSequencerMode(1);
    (void)d.SetSequencerExpoTime(1, 20000);
    (void)d.SetSequencerGain(1, 200);
    g.Section("sequencer on, step 1 20000 us at 200 %");
    (void)d.SetSequencerMode(0);
    g.Section("sequencer off");
    d.m_trigger_mode = 2;
    d.m_trigger_source = 0;
    d.SetTriggerMode(1);
    g.Section("external trigger mode");
    (void)d.SoftwareTrigger(5);
    g.Section("5 frames from the line");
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

TEST_P(IoLine541aGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, IoLine541aGoldenTraceTest, ::testing::ValuesIn(kRecords),
                         [](const auto& info) { return std::string(info.param.file); });

}  // namespace
}  // namespace ostrel::models::uncooled_a
