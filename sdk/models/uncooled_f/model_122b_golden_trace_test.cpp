// Golden traces of camera 122B per record (USB 3 and USB 2): open; start in 8-bit and deep
// samples with the link training; exposures, gains and conversion gain; speed levels; a
// binned region and the full readout; global reset; strobe; software trigger with a count,
// continuous and cancel; the sequencer (refused, nothing sent); external trigger; video
// mode again; stop. Compared with the reviewed copies under golden/ (golden_trace.h says
// how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/uncooled_f/model_122b.h"

namespace ostrel::models::uncooled_f {
namespace {

const group2::GoldenRecord kRecords122B[] = {{"cpid122b_m122b", 938, "SIM-M122B"},
                                             {"cpid122b_m122b_usb2", 939, "SIM-M122B-USB2"}};

class Model122BGoldenTraceTest : public ostrel::testing::DriverSimTest<CPid122B, FrameRow>,
                                 public ::testing::WithParamInterface<group2::GoldenRecord> {
 protected:
  std::string Scenarios(const group2::GoldenRecord& r) {
    CPid122B& d = Open(r.record, r.model, FrameRowCPid122B());
    group2::GoldenSections g(*cam);
    g.Section("open");
    for (const uint8_t resolution : {uint8_t(0), uint8_t(1)}) {
      for (const uint8_t format : {uint8_t(0), uint8_t(2)}) {
        d.m_pixel_format = format;
        (void)d.StartCamera(resolution);
        g.Section("start at index " + std::to_string(resolution) + ", format " + std::to_string(format));
      }
    }
    d.m_pixel_format = 0;
    (void)d.StartCamera(0);
    g.Skip();
    for (const uint32_t t : {0u, 5u, 1000u, 1000000u}) {
      (void)d.SetExpoTimeInternal(t);
      g.Section("exposure " + std::to_string(t) + " us");
    }
    for (const uint16_t gain : {uint16_t(100), uint16_t(1200), uint16_t(1434)}) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain) + " %");
    }
    (void)d.SetConversionGain(2);
    g.Section("conversion gain 2");
    for (const uint16_t level : {uint16_t(0), uint16_t(2), uint16_t(7)}) {
      (void)d.SetSpeed(level, true);
      g.Section("speed " + std::to_string(level));
    }
    (void)d.SetGlobalReset(1);
    g.Section("global reset on");
    (void)d.SetGlobalReset(0);
    g.Section("global reset off");
    (void)d.StartCamera(1);
    g.Skip();
    d.WriteRoiRegisters(d.AlignRoi({100, 100, 300, 300}));
    g.Section("binned region {100, 100, 300, 300}");
    d.WriteRoiRegisters({});
    g.Section("the whole binned readout");
    (void)d.StartCamera(0);
    g.Skip();
    cooled_a::testing::IoLineTriggerSections(d, g);
    return g.Text();
  }
};

TEST_P(Model122BGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model122BGoldenTraceTest, ::testing::ValuesIn(kRecords122B),
                         group2::GoldenFileName<group2::GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::uncooled_f
