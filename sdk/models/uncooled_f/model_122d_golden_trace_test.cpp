// Golden traces of camera 122D per record (USB 3 and USB 2): open; start in deep and 8-bit
// samples with the link training; exposures; gains at the codes' thresholds; speed levels;
// a region counted from the right edge and the whole sensor; strobe; software trigger with
// a count, continuous and cancel; the sequencer (refused, nothing sent); external trigger;
// video mode again; stop. Compared with the reviewed copies under golden/ (golden_trace.h says
// how to update them).
#include <gtest/gtest.h>

#include <string>

#include "models/common/cooled_golden_scenarios.h"
#include "models/frame/driver_test_support.h"
#include "models/frame/golden_trace.h"
#include "models/common/golden_scenarios.h"
#include "models/uncooled_f/model_122d.h"

namespace ostrel::models::uncooled_f {
namespace {

const group2::GoldenRecord kRecords122D[] = {{"cpid122d_m122d", 940, "SIM-M122D"},
                                             {"cpid122d_m122d_usb2", 941, "SIM-M122D-USB2"}};

class Model122DGoldenTraceTest : public ostrel::testing::DriverSimTest<CPid122D, FrameRow>,
                                 public ::testing::WithParamInterface<group2::GoldenRecord> {
 protected:
  std::string Scenarios(const group2::GoldenRecord& r) {
    CPid122D& d = Open(r.record, r.model, FrameRowCPid122D());
    group2::GoldenSections g(*cam);
    g.Section("open");
    for (const uint8_t format : {uint8_t(2), uint8_t(0)}) {
      d.m_pixel_format = format;
      (void)d.StartCamera(0);
      g.Section("start, format " + std::to_string(format));
    }
    for (const uint32_t t : {0u, 15u, 1000u, 1000000u}) {
      (void)d.SetExpoTimeInternal(t);
      g.Section("exposure " + std::to_string(t) + " us");
    }
    for (const uint16_t gain : {uint16_t(229), uint16_t(230), uint16_t(599), uint16_t(600)}) {
      (void)d.SetExpoGainInternal(gain);
      g.Section("gain " + std::to_string(gain) + " %");
    }
    for (const uint16_t level : {uint16_t(0), uint16_t(2), uint16_t(7)}) {
      (void)d.SetSpeed(level, true);
      g.Section("speed " + std::to_string(level));
    }
    d.WriteRoiRegisters(d.AlignRoi({16, 8, 528, 408}));
    g.Section("region {16, 8, 528, 408}");
    d.WriteRoiRegisters({});
    g.Section("the whole sensor");
    cooled_a::testing::IoLineTriggerSections(d, g);
    return g.Text();
  }
};

TEST_P(Model122DGoldenTraceTest, MatchesItsReviewedTrace) {
  ostrel::testing::ExpectGolden(OSTREL_GOLDEN_DIR, GetParam().file, Scenarios(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Records, Model122DGoldenTraceTest, ::testing::ValuesIn(kRecords122D),
                         group2::GoldenFileName<group2::GoldenRecord>);

}  // namespace
}  // namespace ostrel::models::uncooled_f
