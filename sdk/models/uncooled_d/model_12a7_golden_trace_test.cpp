// Golden traces of cameras 12A7, 12A1, 14E1 and 1335 per record (USB 3 and USB 2): open; start in 8
// bits and deep; exposures from below the offset to past the frame; gains; bandwidth and
// the precise frame rate; a region and the full frame; realtime; the depth there and back
// (once more in a trigger mode); strobe delay and duration; software trigger with
// a count, continuous and cancel; external trigger; the sequencer's steps; video mode
// again; a start in trigger mode; stop. Compared with the reviewed copies under golden/
// (golden_trace.h says how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/uncooled_d/model_12a7.h"
#include "models/uncooled_d/model_1335.h"

namespace ostrel::models::uncooled_d {
namespace {

struct Record {
  const char* file;
  size_t record;
  const char* model;
};

template <class D>
std::string Scenarios(D& d, camsim::SimCamera& cam) {
  group2::GoldenSections g(cam);
  cooled_a::testing::OpenAndStartSections(d, g, 1);
  (void)d.SetBandwidth(100, false);
  (void)d.SetPrecise(300);
  g.Section("bandwidth 100 %, precise 300");
  cooled_a::testing::ExposureGainSpeedSections(d, g, {3, 14, 10000, 1000000}, {50, 100, 200, 1000, 10000}, {});
  for (const uint8_t percent : {50, 13, 100}) {
    (void)d.SetBandwidth(percent, true);
    g.Section("bandwidth " + std::to_string(percent) + " %");
  }
  d.WriteRoiRegisters(d.AlignRoi({16, 0, 272, 32}));
  g.Section("region {16, 0, 272, 32}");
  d.WriteRoiRegisters({});
  g.Section("full frame");
  for (const uint8_t on : {1, 0}) {
    (void)d.SetRealtime(on);
    g.Section(on != 0 ? "realtime on" : "realtime off");
  }
  for (const uint8_t format : {2, 0}) {
    d.m_pixel_format = format;
    d.SetHighBitDepth(format != 0);
    g.Section(format != 0 ? "deep samples" : "8-bit samples");
  }
  (void)d.SetStrobeDelayTime(100);
  g.Section("strobe delay 100 us");
  (void)d.SetStrobeDuration(1000);
  g.Section("strobe duration 1000 us");
  d.m_trigger_mode = 1;
  d.SetTriggerMode(0);
  g.Section("software trigger mode");
  (void)d.SoftwareTrigger(3);
  g.Section("3 frames");
  d.m_pixel_format = 2;
  d.SetHighBitDepth(true);
  g.Section("deep samples in software trigger mode");
  d.m_pixel_format = 0;
  d.SetHighBitDepth(false);
  g.Section("8-bit samples in software trigger mode");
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

template <class D, class Row = FpgaTimed1920Row>
class GoldenTest : public ostrel::testing::DriverSimTest<D, Row>,
                   public ::testing::WithParamInterface<Record> {
 protected:
  void Check(const Row& row) {
    const Record& r = this->GetParam();
    D& d = this->Open(r.record, r.model, row);
    ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, r.file, Scenarios(d, *this->cam));
  }
};

using Model12A7GoldenTraceTest = GoldenTest<CPid12A7>;
using Model12A1GoldenTraceTest = GoldenTest<CPid12A1>;
using Model14E1GoldenTraceTest = GoldenTest<CPid14E1, uncooled_c::Row14EB>;

TEST_P(Model12A7GoldenTraceTest, MatchesItsReviewedTrace) { Check(RowCPid12A7()); }
TEST_P(Model12A1GoldenTraceTest, MatchesItsReviewedTrace) { Check(RowCPid12A1()); }
TEST_P(Model14E1GoldenTraceTest, MatchesItsReviewedTrace) { Check(RowCPid14E1()); }
// Camera 1335: 12A7's class over its row-by-row row.
class Model1335GoldenTraceTest : public GoldenTest<CPid1335> {};
TEST_P(Model1335GoldenTraceTest, MatchesItsReviewedTrace) { Check(RowCPid1335()); }

const auto kName = [](const auto& info) { return std::string(info.param.file); };
INSTANTIATE_TEST_SUITE_P(Records, Model12A7GoldenTraceTest,
                         ::testing::Values(Record{"cpid12a7_m12a7", 558, "SIM-M12A7"},
                                           Record{"cpid12a7_m12a7_usb2", 559, "SIM-M12A7-USB2"}),
                         kName);
INSTANTIATE_TEST_SUITE_P(Records, Model12A1GoldenTraceTest,
                         ::testing::Values(Record{"cpid12a1_m12a1", 560, "SIM-M12A1"},
                                           Record{"cpid12a1_m12a1_usb2", 561, "SIM-M12A1-USB2"}),
                         kName);
INSTANTIATE_TEST_SUITE_P(Records, Model14E1GoldenTraceTest,
                         ::testing::Values(Record{"cpid14e1_m14e1", 562, "SIM-M14E1"},
                                           Record{"cpid14e1_m14e1_usb2", 563, "SIM-M14E1-USB2"}),
                         kName);
INSTANTIATE_TEST_SUITE_P(Records, Model1335GoldenTraceTest,
                         ::testing::Values(Record{"cpid1335_m1335", 805, "SIM-M1335"},
                                           Record{"cpid1335_m1335_usb2", 806, "SIM-M1335-USB2"}),
                         kName);

}  // namespace
}  // namespace ostrel::models::uncooled_d
